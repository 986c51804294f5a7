#include "player/PictureBuffers.h"

#include <cstddef>
#include <cstdlib>

// A block's size, ahead of its pixels.
struct PictureBuffers::Block
{
    qsizetype capacity;
};

namespace {
// The pixels follow the block's size, as aligned as malloc's own blocks.
constexpr qsizetype PixelsOffset = alignof(std::max_align_t);
static_assert(PixelsOffset >= qsizetype(sizeof(qsizetype)));

// A kept block serves a picture that needs at least this share of it, so that a small movie's
// pictures do not hold on to a large one's memory.
bool fits(qsizetype capacity, qsizetype bytes)
{
    return capacity >= bytes && capacity <= bytes + bytes / 4;
}

uchar *pixelsOf(void *block)
{
    return static_cast<uchar *>(block) + PixelsOffset;
}
} // namespace

PictureBuffers &PictureBuffers::sharedInstance()
{
    // Never destroyed: a picture that outlives main() still hands its memory back here.
    static PictureBuffers *const instance = new PictureBuffers;
    return *instance;
}

void PictureBuffers::resetForTesting()
{
    PictureBuffers &buffers = sharedInstance();
    QList<Block *> kept;
    {
        QMutexLocker locker(&buffers.lock_);
        std::swap(kept, buffers.kept_);
    }
    for (Block *block : kept)
        std::free(block);
}

QImage PictureBuffers::take(QSize size, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth == 0)
        return QImage(size, format);
    // Rows padded to 32 bits, as QImage's own.
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) >> 5) << 2;
    const qsizetype bytes = bytesPerLine * size.height();
    Block *block = nullptr;
    {
        QMutexLocker locker(&lock_);
        // The most recently handed back first: its pages are the likeliest to be resident still.
        for (qsizetype i = kept_.size() - 1; i >= 0; --i) {
            if (fits(kept_[i]->capacity, bytes)) {
                block = kept_.takeAt(i);
                break;
            }
        }
    }
    if (!block) {
        block = static_cast<Block *>(std::malloc(size_t(PixelsOffset + bytes)));
        if (!block)
            return QImage(); // as QImage(size, format) answers when there is no memory
        block->capacity = bytes;
    }
    return QImage(pixelsOf(block), size.width(), size.height(), bytesPerLine, format, &PictureBuffers::handBack,
                  block);
}

void PictureBuffers::handBack(void *info)
{
    auto *block = static_cast<Block *>(info);
    PictureBuffers &buffers = sharedInstance();
    Block *freed = nullptr;
    {
        QMutexLocker locker(&buffers.lock_);
        buffers.kept_.append(block);
        if (buffers.kept_.size() > Kept)
            freed = buffers.kept_.takeFirst();
    }
    std::free(freed);
}

int PictureBuffers::keptCount() const
{
    QMutexLocker locker(&lock_);
    return int(kept_.size());
}
