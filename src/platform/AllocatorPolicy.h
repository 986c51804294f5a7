#pragma once

// What the program asks of the C library's allocator, for a process that plays movies.
//
// The playback engines allocate picture-sized blocks (a few megabytes each), many times a play
// and again with every movie, on threads that last one movie. glibc starts by giving blocks of
// 128 KiB and more mappings of their own, but the first such block freed raises that threshold to
// its size, and the threshold for giving back the top of a heap to twice that. From then on the
// pictures come out of the heaps of whichever threads allocate them (one heap per group of
// threads, some thirty of them with two engines' threads), and each heap kept pictures' worth of
// free memory for good: resident memory climbed by megabytes with every movie played. Held at
// glibc's starting values instead, every picture was mapped and unmapped anew, at a cost in
// processor time. The policy gives every thread the one heap, so that a movie's blocks come out
// of what the last movie freed; holds both thresholds where pictures come from the heap and its
// top keeps a couple of them; and hands back what the heap holds free after the stops that ask
// for it (libvlc's, whose next player would not reuse it all). Handing it back costs the next
// movie the page faults of taking it in again, so the platform player's stops keep it: its next
// movie reuses every block.
//
// The policy is glibc's allocator's alone. Another allocator (a sanitizer's, one preloaded or
// linked in ahead of the C library) keeps its own ways: glibc's heaps are unused there, and
// trimming them from several threads at once races to set them up.
class AllocatorPolicy final
{
public:
    // Whether the process's malloc is glibc's own, asked of the dynamic linker at run time.
    static bool glibcServesMalloc();
    // The program's main() sets the policy, once, before any thread or playback: the one heap and
    // both thresholds, when glibc's own allocator serves the process. Answers whether it did.
    static bool apply();
    // Hands the free pages inside the heap back to the system: what an engine that has just
    // stopped let go of. Takes the heap's lock; for a worker thread, one at a time.
    // Nothing unless the policy is applied.
    static void releaseFreePages();

    AllocatorPolicy() = delete;
};
