/*
 * Tests for Image: lookup by name in resources and search folders, @2x selection by screen scale,
 * nine-slice stretching, template tinting, and the renditions kept per drawn size. It also covers
 * how ImageView places its image and the sizes Fonts gives each text style. Pixel results are read
 * back from QImage canvases, which solid() and framed() build. Tests that set search folders clear
 * them before ending. cleanup resets DeviceProfile after each test, so a screen scale set in one
 * test does not carry into the next.
 */
#include "platform/DeviceProfile.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>

class TestImage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function, undoing setScreenScale(2) and any other profile change.
    void cleanup() { DeviceProfile::resetForTesting(); }
    void missingImageIsEmpty_data();
    void missingImageIsEmpty();
    void namedFromResourcesWithOrWithoutExtension();
    void searchFoldersComeFirstAndRetinaIsPreferred();
    void nineSliceKeepsTheCaps();
    void olderCapsLeaveOnePointInTheMiddle();
    void templateIsDrawnInTheTint();
    void drawingAgainGivesTheSamePixels();
    void drawingsGoWithTheirPicture();
    void oneColumnMiddleStretchesAsSmoothly_data();
    void oneColumnMiddleStretchesAsSmoothly();
    void namedImagesFollowTheSearchFolders();
    void imageViewPlacesByContentMode_data();
    void imageViewPlacesByContentMode();
    void fontsByTextStyle_data();
    void fontsByTextStyle();
};

namespace {
// A premultiplied ARGB canvas of one colour; most checks compare single pixels of such a canvas
// after drawing.
QImage solid(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// 9 x 9: a red border 3 pixels wide around a green middle.
QImage framed()
{
    QImage pixels = solid(QSize(9, 9), Qt::red);
    for (int y = 3; y < 6; ++y)
        for (int x = 3; x < 6; ++x)
            pixels.setPixelColor(x, y, Qt::green);
    return pixels;
}
} // namespace

// Names no image answers to: unknown, without an extension, empty, and path-like. Each must give a
// null image of size 0 x 0.
void TestImage::missingImageIsEmpty_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown") << "noSuchImage.png";
    QTest::newRow("no extension") << "noSuchImage";
    QTest::newRow("empty") << "";
    QTest::newRow("path-like") << "../../etc/passwd";
}

void TestImage::missingImageIsEmpty()
{
    QFETCH(QString, name);
    const Image image = Image::named(name);
    QVERIFY(image.isNull());
    QCOMPARE(image.size(), QSizeF(0, 0));
    QVERIFY(Image::fromFile("/no/such/file.png").isNull());
    // Drawing or showing it is harmless.
    QImage canvas = solid(QSize(10, 10), Qt::white);
    QPainter painter(&canvas);
    // Neither a tinted draw nor a stretched draw of a null image touches the canvas, which stays
    // white.
    image.draw(painter, QRectF(0, 0, 10, 10), Qt::red);
    image.stretchable(QMargins(2, 2, 2, 2)).draw(painter, QRectF(0, 0, 10, 10));
    painter.end();
    QCOMPARE(canvas.pixelColor(5, 5), QColor(Qt::white));
    ImageView view(image);
    // For a null image an ImageView reports -1 x -1, meaning no intrinsic size, not 0 x 0.
    QCOMPARE(view.intrinsicContentSize(), QSize(-1, -1));
}

void TestImage::namedFromResourcesWithOrWithoutExtension()
{
    // A name finds the same resource with or without ".png"; the other names must exist in the
    // resources.
    const Image withExtension = Image::named("blank.png");
    const Image without = Image::named("blank");
    QVERIFY(!withExtension.isNull());
    QVERIFY(!without.isNull());
    QCOMPARE(withExtension.size(), without.size());
    QVERIFY(!Image::named("glossy.png").isNull());
    QVERIFY(!Image::named("glossyChecked.png").isNull());
    QVERIFY(!Image::named("tableRowBackground.png").isNull());
    QVERIFY(!Image::named("tableHeader.png").isNull());
}

void TestImage::searchFoldersComeFirstAndRetinaIsPreferred()
{
    QTemporaryDir dir;
    QVERIFY(solid(QSize(10, 10), Qt::red).save(dir.filePath("dot.png")));
    QVERIFY(solid(QSize(20, 20), Qt::blue).save(dir.filePath("dot@2x.png")));
    Image::setSearchFolders({dir.path()});
    Image normal = Image::named("dot");
    QCOMPARE(normal.size(), QSizeF(10, 10));
    QCOMPARE(normal.scale(), 1.0);
    DeviceProfile::sharedInstance().setScreenScale(2);
    const Image retina = Image::named("dot.png");
    QCOMPARE(retina.scale(), 2.0);
    QCOMPARE(retina.size(), QSizeF(10, 10)); // the same size in points
    QCOMPARE(retina.pixels().pixelColor(0, 0), QColor(Qt::blue));
    Image::setSearchFolders({});
}

void TestImage::nineSliceKeepsTheCaps()
{
    // A 9 x 9 image: red 3-point border, green middle; drawn stretched to 30 x 20.
    const QImage pixels = framed();
    // On a 30 x 20 canvas the 3-pixel caps stay unscaled: columns 0-2 and 27-29 are red and 3-26
    // green; rows 17-19 are red, hence (15, 18).
    const Image image = Image(pixels).stretchable(QMargins(3, 3, 3, 3));
    QImage canvas = solid(QSize(30, 20), Qt::white);
    QPainter painter(&canvas);
    image.draw(painter, QRectF(0, 0, 30, 20));
    painter.end();
    QCOMPARE(canvas.pixelColor(1, 1), QColor(Qt::red));   // corner
    QCOMPARE(canvas.pixelColor(2, 10), QColor(Qt::red));  // left edge keeps 3 points
    QCOMPARE(canvas.pixelColor(4, 10), QColor(Qt::green)); // middle starts right after it
    QCOMPARE(canvas.pixelColor(25, 10), QColor(Qt::green));
    QCOMPARE(canvas.pixelColor(28, 10), QColor(Qt::red));
    QCOMPARE(canvas.pixelColor(15, 18), QColor(Qt::red)); // bottom edge
}

void TestImage::olderCapsLeaveOnePointInTheMiddle()
{
    const Image image(solid(QSize(40, 20), Qt::red));
    // The two-number form takes a left and top cap; the right cap is width - left - 1 and the
    // bottom cap height - top - 1. 40 wide with left 30 gives right 40 - 30 - 1 = 9; 20 high with
    // top 5 gives bottom 20 - 5 - 1 = 14. A zero leaves that axis without caps.
    QCOMPARE(image.stretchable(30, 0).capInsets(), QMargins(30, 0, 9, 0));
    QCOMPARE(image.stretchable(2, 5).capInsets(), QMargins(2, 5, 37, 14));
    QCOMPARE(image.stretchable(0, 0).capInsets(), QMargins());
}

void TestImage::templateIsDrawnInTheTint()
{
    QImage pixels(4, 4, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    pixels.setPixelColor(1, 1, Qt::black);
    // AlwaysTemplate draws each opaque pixel in the tint and leaves transparent ones showing the
    // canvas.
    const Image image = Image(pixels).withRenderingMode(Image::RenderingMode::AlwaysTemplate);
    QImage canvas = solid(QSize(4, 4), Qt::white);
    QPainter painter(&canvas);
    image.draw(painter, QRectF(0, 0, 4, 4), Qt::blue);
    painter.end();
    QCOMPARE(canvas.pixelColor(1, 1), QColor(Qt::blue));
    QCOMPARE(canvas.pixelColor(3, 3), QColor(Qt::white));
}

void TestImage::drawingAgainGivesTheSamePixels()
{
    // A stretched image and a tinted template, each drawn twice at one size: the second time
    // copies what the first drew, and a template in another tint is drawn in that tint.
    const QImage pixels = framed();
    const Image stretched = Image(pixels).stretchable(QMargins(3, 3, 3, 3));
    const Image shape = Image(pixels).withRenderingMode(Image::RenderingMode::AlwaysTemplate);
    // translate(3, 2) plus the rectangle's (1, 1) origin puts the drawing at (4, 3) to (34, 23).
    // (5, 4) lies in the red cap, and (20, 13) in the stretched green middle.
    auto drawn = [](const Image &image, const QColor &tint) {
        QImage canvas = solid(QSize(40, 30), Qt::white);
        QPainter painter(&canvas);
        painter.translate(3, 2);
        image.draw(painter, QRectF(1, 1, 30, 20), tint);
        painter.end();
        return canvas;
    };
    const QImage first = drawn(stretched, QColor());
    QCOMPARE(first.pixelColor(5, 4), QColor(Qt::red));
    QCOMPARE(first.pixelColor(20, 13), QColor(Qt::green));
    // Drawing again at the same size must give exactly the same pixels.
    QCOMPARE(drawn(stretched, QColor()), first);
    // The same pixels stretched with other caps are another drawing.
    QVERIFY(drawn(Image(pixels).stretchable(QMargins(1, 1, 1, 1)), QColor()) != first);
    // The template drawn in blue and then magenta shows each tint, so a kept drawing is never
    // reused for another tint.
    QCOMPARE(drawn(shape, Qt::blue).pixelColor(20, 13), QColor(Qt::blue));
    QCOMPARE(drawn(shape, Qt::magenta).pixelColor(20, 13), QColor(Qt::magenta));
}

void TestImage::drawingsGoWithTheirPicture()
{
    // A picture folding away (the house banner's flip) is drawn at a run of widths, and a new
    // picture folds at the next flip: its drawings are kept while it is there, and go with it.
    const Image bar = Image(framed()).stretchable(QMargins(3, 3, 3, 3));
    const auto drawBar = [&bar] {
        QImage canvas = solid(QSize(300, 40), Qt::white);
        QPainter painter(&canvas);
        bar.draw(painter, QRectF(0, 0, 100, 40));
        painter.end();
        QCOMPARE(canvas.pixelColor(50, 20), QColor(Qt::green));
    };
    // The bar's 100 x 40 drawing is made first, so the count taken next already includes it.
    drawBar();
    const int before = Image::keptRenditions();
    {
        const Image card(framed());
        QImage canvas = solid(QSize(300, 40), Qt::white);
        // Widths run 300, 285, ... 15, that is 300 / 15 = 20 sizes. Each is drawn twice, and the
        // second draw reuses the first, so the count rises by exactly 20.
        for (int width = 300; width > 0; width -= 15) {
            for (int again = 0; again < 2; ++again) {
                QPainter painter(&canvas);
                card.draw(painter, QRectF(0, 0, width, 40));
            }
        }
        QCOMPARE(canvas.pixelColor(2, 2), QColor(Qt::red));
        QCOMPARE(Image::keptRenditions(), before + 20);
    }
    // The next drawing finds the card gone; the bar's own drawing stays.
    drawBar();
    // The card was destroyed when its scope ended. The next drawing drops the card's 20
    // renditions, while the bar's own is kept.
    QCOMPARE(Image::keptRenditions(), before);
}

void TestImage::oneColumnMiddleStretchesAsSmoothly_data()
{
    // ratio is the canvas's device pixel ratio; caps are the stretch insets under test.
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QMargins>("caps");
    QTest::newRow("caps, one pixel a point") << 1.0 << QMargins(3, 0, 3, 0);
    QTest::newRow("caps, two pixels a point") << 2.0 << QMargins(3, 0, 3, 0);
    QTest::newRow("caps all round") << 1.0 << QMargins(3, 2, 3, 3);
    QTest::newRow("no caps, one column") << 1.0 << QMargins();
}

void TestImage::oneColumnMiddleStretchesAsSmoothly()
{
    // A bar's background: a vertical gradient, each column its own colour, one column between
    // the caps (or a single column with none). Stretched far along the bar and a little across,
    // it gives the pixels of smooth scaling, part by part.
    QFETCH(qreal, ratio);
    QFETCH(QMargins, caps);
    // Caps of 3 and 3 in 7 columns leave one middle column; with no caps the whole image is a
    // single column.
    const int width = caps.isNull() ? 1 : 7;
    QImage pixels(width, 6, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < width; ++x)
            pixels.setPixelColor(x, y, QColor(40 * x, 200 - 30 * y, 10 + 35 * y));
    const QRectF target(0, 0, 40, 17);
    auto canvas = [&] {
        // The canvas holds target * ratio pixels, for example 80 x 34 at ratio 2, with that pixel
        // ratio set so drawing stays in points.
        QImage image = solid((target.size() * ratio).toSize(), Qt::white);
        image.setDevicePixelRatio(ratio);
        return image;
    };
    QImage drawn = canvas();
    QPainter painter(&drawn);
    Image(pixels).stretchable(caps).draw(painter, target);
    painter.end();

    QImage smooth = canvas();
    QPainter reference(&smooth);
    reference.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source (xs, ys) and destination (xd, yd) band edges. For caps (3, 0, 3, 0) in 7 columns: xs
    // = 0, 3, 4, 7 and xd = 0, 3, 37, 40; ys = 0, 0, 6, 6, so rows 0 and 2 are empty and skipped.
    const qreal xs[4] = {0, qreal(caps.left()), qreal(width - caps.right()), qreal(width)};
    const qreal ys[4] = {0, qreal(caps.top()), qreal(6 - caps.bottom()), 6};
    const qreal xd[4] = {0, qreal(caps.left()), target.width() - caps.right(), target.width()};
    const qreal yd[4] = {0, qreal(caps.top()), target.height() - caps.bottom(), target.height()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF part(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            if (!part.isEmpty())
                reference.drawImage(QRectF(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]), pixels, part);
        }
    }
    reference.end();
    // Smooth scaling rounds a channel by one here and there even where it does not scale.
    QCOMPARE(drawn.size(), smooth.size());
    // worst is the largest difference in any channel over all pixels; shifts 0, 8, 16 and 24 take
    // blue, green, red and alpha out of a QRgb.
    int worst = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y), b = smooth.pixel(x, y);
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
        }
    }
    QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
}

void TestImage::namedImagesFollowTheSearchFolders()
{
    QTemporaryDir first, second;
    QVERIFY(solid(QSize(10, 10), Qt::red).save(first.filePath("spot.png")));
    QVERIFY(solid(QSize(10, 10), Qt::green).save(second.filePath("spot.png")));
    Image::setSearchFolders({first.path()});
    // A name nothing answers to yet is looked for again.
    QVERIFY(Image::named("later").isNull());
    QVERIFY(solid(QSize(4, 4), Qt::blue).save(first.filePath("later.png")));
    QVERIFY(!Image::named("later").isNull());
    QCOMPARE(Image::named("spot").pixels().pixelColor(0, 0), QColor(Qt::red));
    // Repeated lookups of one name share the same pixels, with equal cache keys, while the folders
    // are unchanged.
    QCOMPARE(Image::named("spot").pixels().cacheKey(), Image::named("spot").pixels().cacheKey());
    // After the folders change, the same name finds the new folder's file; with no folders, it
    // finds nothing.
    Image::setSearchFolders({second.path()});
    QCOMPARE(Image::named("spot").pixels().pixelColor(0, 0), QColor(Qt::green));
    Image::setSearchFolders({});
    QVERIFY(Image::named("spot").isNull());
}

void TestImage::imageViewPlacesByContentMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRectF>("expected");
    // A 20 x 20 image in a 100 x 50 view. Fit scales it by 50 / 20 to 50 x 50, centred at x = 25.
    // Fill scales it by 100 / 20 to 100 x 100, centred at y = -25. Centre gives (40, 15), and
    // bottom right gives (100 - 20, 50 - 20).
    QTest::newRow("scale to fill") << 0 << QRectF(0, 0, 100, 50);
    QTest::newRow("aspect fit") << 1 << QRectF(25, 0, 50, 50);
    QTest::newRow("aspect fill") << 2 << QRectF(0, -25, 100, 100);
    QTest::newRow("centre") << 4 << QRectF(40, 15, 20, 20);
    QTest::newRow("top left") << 9 << QRectF(0, 0, 20, 20);
    QTest::newRow("bottom right") << 12 << QRectF(80, 30, 20, 20);
}

void TestImage::imageViewPlacesByContentMode()
{
    QFETCH(int, mode);
    QFETCH(QRectF, expected);
    ImageView view(Image(solid(QSize(20, 20), Qt::red)));
    // The view takes its image's size until resized.
    QCOMPARE(view.size(), QSize(20, 20));
    view.resize(100, 50);
    view.setContentMode(ImageView::ContentMode(mode));
    QCOMPARE(view.imageRect(view.image()), expected);
}

void TestImage::fontsByTextStyle_data()
{
    QTest::addColumn<int>("style");
    // Each row gives the style index, its point size and whether it is bold.
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    QTest::newRow("headline") << 0 << 17.0 << true;
    QTest::newRow("body") << 1 << 17.0 << false;
    QTest::newRow("subheadline") << 2 << 15.0 << false;
    QTest::newRow("footnote") << 3 << 13.0 << false;
    QTest::newRow("caption 1") << 4 << 12.0 << false;
    QTest::newRow("caption 2") << 5 << 11.0 << false;
}

void TestImage::fontsByTextStyle()
{
    QFETCH(int, style);
    QFETCH(double, size);
    QFETCH(bool, bold);
    const QFont font = Fonts::preferredFont(Fonts::TextStyle(style));
    QCOMPARE(Fonts::pointSize(font), size);
    QCOMPARE(font.pixelSize(), int(size)); // one point is one pixel
    QCOMPARE(font.bold(), bold);
    // withSize sets the point size, here to 9.
    QCOMPARE(Fonts::pointSize(Fonts::withSize(font, 9)), 9.0);
}

QTEST_MAIN(TestImage)
#include "tst_Image.moc"
