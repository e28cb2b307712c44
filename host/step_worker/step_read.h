// What the STEP reader process does with a request, apart from the process around it: a STEP file read
// into the reply of host/geom/step_reply.h, and a part file's geometry texts made as the host makes them.
// fxstepread runs it under its limits; the fuzz target runs the same code in-process.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host::worker {

// Keeps the kernel's translators off the console (the process's standard output carries the replies).
void quietKernel();

// What a reading made and its reply no longer needs: the solids, the kernel's document and its reader.
// Letting them go takes time that the host, waiting for the reply, need not wait for.
using ReadLeftovers = std::vector<std::shared_ptr<void>>;

// The reply for one STEP file; `injectFault` fails the transfer with names and colours (tests). Without
// `namesAndColours` only the plain transfer runs (the host asks so after a reader crashed in the other).
// What the pre-scan (host/geom/step_scan.h) finds refuses the file before the kernel reads it, but without
// `preScanRefuses` (tests: the kernel meets it). With `leftovers`, what the reading made is handed there
// instead of let go before the reply is returned.
std::string stepFileReply(const char* path, bool injectFault, bool namesAndColours = true, bool preScanRefuses = true,
                          ReadLeftovers* leftovers = nullptr);

// The reply to the geometry texts of a part file (host/geom/step_process.h: kReaderGeometry).
std::string geometryReply(std::string_view payload);

// The process's address space limited to `megabytes` (none for 0, nor under the address sanitizer).
void limitMemory(long megabytes);

// Answers requests read from `in` on `out` (host/geom/step_process.h) until the input ends (serve.cpp).
[[noreturn]] void serveRequests(int in, int out);

// From now on every allocation of the process starts zeroed, as a fresh process's memory does, so that no
// file's reading depends on what was read before it in the process (zeroed_allocation.cpp, which the
// program must hold). False under the address sanitizer, whose own allocator the program then uses: there
// only fxstepread's options zero it.
bool zeroAllocations();
bool canZeroAllocations();

// The heap given `bytes` more room at once, which the system backs with large pages as they are first
// touched, its top moved to the first large page's boundary; blocks up to 32 MB are taken from it and room
// freed at its top is kept. Called by a program with one thread (a reader before zeroAllocations): a reading fills
// megabytes of heap, and each small page's first touch is a fault, some 10 to 50 us on a virtual machine,
// where a large page costs about one such fault for 512 of them. False when the heap did not grow so.
bool growHeapOnLargePages(std::size_t bytes);
// From now on the zeroed allocation is served by the thread-caching allocator, where the machine has it, and
// not the C library's: called for a file of several megabytes, on which it saves some, by a reader with one
// thread.
// Whether it serves.
bool cacheAllocations();

// A reader forked from the calling program, which must be one thread yet and hold zeroed_allocation.cpp (none
// under the address sanitizer, whose allocator it cannot zero),
// handed to the host's reader kept running (host/geom/step_process.h's adoptStepReader), so that the first
// file the host reads costs no program start (spare_reader.cpp). False when none was forked: the host then
// starts fxstepread when it needs a reader.
bool forkSpareReader();

}  // namespace host::worker
