// hostcam: loads the plug-in module and plays a session against it (see hostapp/hostcam.h).
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "hostapp/hostcam.h"
#include "host/step_worker/step_read.h"
#include "platform/sys/memory.h"

int main(int argc, char** argv) {
    // A run that opens a part asks the STEP reader: it is forked now, while the program is one thread with
    // its libraries loaded, rather than started as a program of its own when the part opens.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--open") == 0) {
            (void)host::worker::forkSpareReader();
            break;
        }
    // Its own heap on large pages while the part opens: making a large assembly's solids fills tens of
    // megabytes of it (hostcamMain gives the room back once the part is made). Before the mmap threshold is
    // set: the grow raises it for a reader's large blocks, and hostcam's own large buffers go back at once.
    (void)host::worker::growHeapOnLargePages(std::size_t{256} << 20);
    plat::returnLargeBuffersAtOnce();
    plat::shareFreedRoomAmongThreads();
    std::vector<std::string> args(argv + 1, argv + argc);
    return host::hostcamMain(args, std::cout, std::cerr);
}
