#include "platform/sys/memory.h"

#include <malloc.h>

namespace plat {

void returnLargeBuffersAtOnce() {
    // Advice: a heap left as it was costs memory, nothing else.
    (void)mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

void shareFreedRoomAmongThreads() {
    // Two rather than one: threads that allocate at once seldom wait on each other.
    (void)mallopt(M_ARENA_MAX, 2);
}

void giveBackFreedRoom() {
    // Not malloc_trim: the pages it gives back from below the top are faulted in again as they are reused
    // (Create operations took 8 % longer on the main job's 10,000-hole plate).
    // Four megabytes kept at the top rather than the default 128 KB: a tool library is written again for each
    // tool made, freeing and taking buffers of its size (hundreds of kilobytes), and each given back was
    // faulted in again at the next (three in five of a 117-solid assembly's page faults in its main job).
    (void)mallopt(M_TRIM_THRESHOLD, 4 << 20);
}

}  // namespace plat
