#pragma once

#include <QImage>
#include <QList>
#include <QMutex>

// The memory of decoded pictures, kept from one movie to the next. Each movie's engine and view
// need the same two or three pictures (8 MB each at 1080p); made anew with every movie, their
// pages went back to the system with the heap's other free pages after the stop, and the next
// movie took every one of them in again. A picture taken here hands its memory back when it and
// its copies are gone, and the next picture of that size or a little smaller (libvlc gives a
// padded size until the movie is parsed) is made in it. Any thread.
class PictureBuffers final
{
public:
    // As many as one movie uses at once: the view's shown and back pictures and libvlc's own.
    static constexpr int Kept = 3;

    static PictureBuffers &sharedInstance();
    // Test-only: frees what is kept.
    static void resetForTesting();

    // A picture of this size and format, its pixels left as they are: in kept memory when some
    // fits, else in new memory. Its memory comes back here once the picture and its copies are
    // gone; beyond Kept blocks, the longest kept is freed.
    QImage take(QSize size, QImage::Format format);
    // Blocks kept for later pictures.
    int keptCount() const;

private:
    struct Block;

    PictureBuffers() = default;
    static void handBack(void *block);

    mutable QMutex lock_;
    QList<Block *> kept_; // the one handed back last at the end
};
