#pragma once

// What the program asks of the C library's allocator, for a process that plays movies.
//
// The playback engines allocate picture-sized blocks (a few megabytes each) when a movie starts
// and free them when it stops, on threads that last one movie. glibc starts by giving blocks of
// 128 KiB and more mappings of their own, but the first such block freed raises that threshold to
// its size, and the threshold for giving back the top of a heap to twice that. From then on the
// pictures come out of the heaps of whichever threads allocate them (one heap per group of
// threads, some forty of them with two engines' threads), and each heap keeps up to two pictures'
// worth at its top for good: resident memory climbed by megabytes with every movie played.
//
// Under AddressSanitizer, whose allocator serves every block, both do nothing.
class AllocatorPolicy final
{
public:
    // Holds both thresholds at glibc's own starting values, so that picture-sized blocks stay
    // mappings of their own, handed back when freed, and every heap gives back its top. The
    // program's start does it once, before any playback.
    static void holdThresholds();
    // Hands the free pages inside every heap back to the system: what an engine that has just
    // stopped let go of. Takes each heap's lock in turn for a moment; for a worker thread.
    static void releaseFreePages();

    AllocatorPolicy() = delete;
};
