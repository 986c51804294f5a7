#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;

// An image as the UI layer draws it: pixels with a scale (pixels per point), optional cap insets
// that make it stretch as a nine-slice, and a rendering mode (a template image is drawn in the
// tint colour through its alpha). A null Image draws nothing and measures 0 x 0.
class Image
{
public:
    enum class RenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

    Image() = default;
    explicit Image(const QImage &pixels, qreal scale = 1.0);

    // The named image from the application's resources: ":/images/<name>" with or without the
    // extension given, ".png" tried when none is; the "@2x" variant is preferred on a screen of
    // scale 2 or more. A missing name gives a null image, never a failure.
    static Image named(const QString &name);
    // An image file on disk (the same "@2x" rule); null when missing or unreadable.
    static Image fromFile(const QString &path);
    // An image drawn by code at the screen's scale; size in points.
    static Image drawn(const QSizeF &size, const std::function<void(QPainter &)> &paint);
    // Where named() looks first: folders on disk searched before the resources (tests, themes).
    static void setSearchFolders(const QStringList &folders);
    // Where named() turns when no file has the name: the application's own pictures, installed at
    // start-up (an empty function: none, the default). It must not call named() itself.
    using Fallback = std::function<Image(const QString &name)>;
    static void setFallback(Fallback fallback);

    bool isNull() const { return pixels_.isNull(); }
    QSizeF size() const; // points
    qreal scale() const { return scale_; }
    const QImage &pixels() const { return pixels_; }
    QString name() const { return name_; }
    // The same image going by that name (a drawn image standing for a named one).
    Image withName(const QString &name) const;

    QMargins capInsets() const { return caps_; }
    bool isStretchable() const { return stretchable_; }
    // The same pixels stretching between the caps (in points); the middle tiles by stretching.
    Image stretchable(const QMargins &capInsets) const;
    // The platform's older form: the right and bottom caps leave one point in the middle.
    Image stretchable(int leftCapWidth, int topCapHeight) const;

    RenderingMode renderingMode() const { return mode_; }
    Image withRenderingMode(RenderingMode mode) const;

    // Draws into target (points): nine-slice when stretchable, else scaled to the target; a
    // template image is filled with tint (black when tint is invalid).
    void draw(QPainter &painter, const QRectF &target, const QColor &tint = {}) const;
    // How many drawings at a size are kept to be copied when drawn again.
    static int keptRenditions();

    bool operator==(const Image &other) const;
    bool operator!=(const Image &other) const { return !(*this == other); }

private:
    QImage pixels_;
    qreal scale_ = 1.0;
    QMargins caps_;
    bool stretchable_ = false;
    RenderingMode mode_ = RenderingMode::Automatic;
    QString name_;
};
