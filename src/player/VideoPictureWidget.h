#pragma once
#include <QImage>
#include <QMutex>
#include <QWidget>
#include <atomic>

// The one view both playback engines paint into. An engine's decoder thread writes each picture
// into the back buffer and presents it; presenting swaps the buffers under a lock and queues a
// repaint on the main thread. Crop, display aspect and fill are applied here when painting, so
// they work the same for every engine.
class VideoPictureWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit VideoPictureWidget(QWidget *parent = nullptr);
    ~VideoPictureWidget() override;

    // Decoder side, any thread, one producer at a time: the back buffer sized and formatted for
    // the next picture (another from PictureBuffers when either changes). The pointer stays valid
    // until the next call to backBuffer or presentBackBuffer.
    QImage *backBuffer(QSize size, QImage::Format format);
    // Makes the back buffer the shown picture.
    void presentBackBuffer();
    // Shows a picture the producer filled in a buffer of its own: the buffers trade places, so
    // the producer gets the old back buffer to fill next.
    void presentPicture(QImage &picture);

    // A copy of the picture shown now at its real shape (see setPictureSize); null before the
    // first picture.
    QImage currentFrame() const;
    qint64 framesPresented() const { return framesPresented_.load(); }
    // Drops the shown picture (at the end of a movie).
    void clear();

    // Crop the picture to a ratio ("16:9", "4:3", "2.21:1"); empty or unreadable: no crop.
    void setCropGeometry(const QString &ratio);
    QString cropGeometry() const { return crop_; }
    // Show the picture at this display aspect ratio; empty: the picture's own.
    void setAspectRatio(const QString &ratio);
    QString aspectRatio() const { return aspect_; }
    // The shape of the picture as the engine knows it, when its buffers are padded; empty: the
    // buffer's own shape.
    void setPictureSize(QSize size);
    // Fill the whole view, cutting off what overflows, instead of fitting inside it.
    void setFill(bool fill);
    bool fill() const { return fill_; }

    // "w:h" as a ratio; 0 for empty or unreadable text.
    static double parseRatio(const QString &ratio);
    // The part of a picture of pictureSize shown after cropping to crop (ratio, 0 = none).
    static QRectF cropRect(QSize pictureSize, double crop);
    // Where that part lands in a view of viewSize at display aspect (0 = its own), fitted or filled.
    static QRectF targetRect(QSizeF viewSize, QSizeF sourceSize, double aspect, bool fill);

Q_SIGNALS:
    // At the start of destruction, on the main thread: producers let go of the view here.
    void goingAway();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    mutable QMutex lock_;
    QImage front_;
    QImage back_;
    std::atomic<qint64> framesPresented_{0};
    std::atomic<bool> repaintQueued_{false};
    QString crop_;
    QString aspect_;
    QSize pictureSize_;
    bool fill_ = false;
};
