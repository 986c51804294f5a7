/*
 * Checks geometry and painting of several small views by exact rects and by rendering into images.
 * QSImageProgress is checked for sizing its progress image to its share of the bar width, through
 * resizes and without clamping, and for painting that share however it was parented. Renders go
 * onto a blue canvas whose red and green columns are counted. The inset text field and label are
 * checked for placing content inside their insets, and the rounded view for its path, clipping,
 * outline and mask. The view that names its screen is checked for finding it up the parent chain
 * or from an explicit setting.
 */
#include "foundation/InsetLabel.h"
#include "foundation/QSImageProgress.h"
#include "foundation/QSInsetTextField.h"
#include "foundation/RoundCornerView.h"
#include "foundation/UIViewWithParentViewController.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Screen.h"

#include <QLineEdit>
#include <cmath>
#include <QPainter>
#include <QTest>

// The inset label and text field, the image progress bar, the rounded view and the view that
// names its screen.
class TestLayoutViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void imageProgressShowsItsShare_data();
    void imageProgressShowsItsShare();
    void progressImageShowsHoweverTheBarWasMade_data();
    void progressImageShowsHoweverTheBarWasMade();
    void insetTextFieldRects();
    void insetLabelSizeAndTextStart();
    void insetLabelWrapsAtItsWidth();
    void roundCornerDefaultsAndPath();
    void roundCornerWithoutBorderStillClips();
    void parentViewControllerLookup();
};

void TestLayoutViews::imageProgressShowsItsShare_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<int>("width");
    // The expected width is progress times the bar's 200: 0.25 gives 50, 1.5 gives 300, wider than
    // the bar itself.
    QTest::newRow("quarter") << 0.25 << 50;
    QTest::newRow("none") << 0.0 << 0;
    QTest::newRow("full") << 1.0 << 200;
    QTest::newRow("beyond is not clamped") << 1.5 << 300;
}

void TestLayoutViews::imageProgressShowsItsShare()
{
    QFETCH(double, progress);
    QFETCH(int, width);
    QSImageProgress bar;
    bar.resize(200, 10);
    bar.show();
    bar.setProgress(progress);
    QCOMPARE(bar.progressImageView()->geometry(), QRect(0, 0, width, 10));
    // After resizing to 100 the image follows: 0.25 gives 25 and 1.5 gives 150, rounded with
    // lround as the check computes.
    bar.resize(100, 10); // each layout pass follows
    QCOMPARE(bar.progressImageView()->width(), int(std::lround(100 * progress)));
}

namespace {
// The columns of the picture in which some pixel is of the colour.
int columnsOf(const QImage &picture, const QColor &colour)
{
    // A column counts once as soon as any pixel in it exactly equals the colour; the inner loop
    // stops at the first hit.
    int columns = 0;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (picture.pixelColor(x, y) == colour) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}
} // namespace

// The bar draws its share in the progress image whether it was made inside its parent, put in one
// later or never, and whether its images came before or after.
void TestLayoutViews::progressImageShowsHoweverTheBarWasMade_data()
{
    QTest::addColumn<bool>("madeInParent");
    QTest::addColumn<bool>("imagesAfterParenting");
    QTest::newRow("made inside its parent") << true << false;
    QTest::newRow("made inside its parent, images after") << true << true;
    QTest::newRow("put in its parent later") << false << false;
    QTest::newRow("put in its parent later, images after") << false << true;
}

void TestLayoutViews::progressImageShowsHoweverTheBarWasMade()
{
    QFETCH(bool, madeInParent);
    QFETCH(bool, imagesAfterParenting);
    // Solid 4x4 images, green for the background and red for the progress, so each is told apart
    // by colour once scaled onto the bar.
    const Image background = Image::drawn(QSizeF(4, 4), [](QPainter &painter) { painter.fillRect(0, 0, 4, 4, Qt::green); });
    const Image progress = Image::drawn(QSizeF(4, 4), [](QPainter &painter) { painter.fillRect(0, 0, 4, 4, Qt::red); });
    QWidget parent;
    parent.resize(200, 10);
    auto *bar = madeInParent ? new QSImageProgress(&parent) : new QSImageProgress;
    const auto giveImages = [&] {
        bar->setBackgroundImage(background);
        bar->setProgressImage(progress);
    };
    if (!imagesAfterParenting)
        giveImages();
    if (!madeInParent)
        bar->setParent(&parent);
    if (imagesAfterParenting)
        giveImages();
    // The geometry and progress are set last in every row, after parenting and images, so only the
    // order of those two varies.
    bar->setGeometry(0, 0, 200, 10);
    bar->setProgress(0.25);
    QCOMPARE(bar->progressImageView()->image(), progress);
    QImage canvas(200, 10, QImage::Format_ARGB32);
    canvas.fill(Qt::blue);
    // Only children are drawn, not the parent's background, so the blue shows wherever the bar
    // painted nothing.
    parent.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    // 0.25 of 200 is 50 red columns; the other 150 green columns show the background only where
    // the progress does not cover it.
    QCOMPARE(columnsOf(canvas, Qt::red), 50);
    QCOMPARE(columnsOf(canvas, Qt::green), 150);
}

void TestLayoutViews::insetTextFieldRects()
{
    QSInsetTextField field;
    field.resize(100, 30);
    // Left and right insets of 10 on a 100x30 field leave a text rect 80 wide at x 10.
    field.setEdgeInsets(QMargins(10, 0, 10, 0));
    QCOMPARE(field.textRectForBounds(field.rect()), QRect(10, 0, 80, 30));
    QCOMPARE(field.editingRectForBounds(field.rect()), QRect(10, 0, 80, 30));
    QCOMPARE(field.lineEdit()->geometry(), QRect(10, 0, 80, 30));
    // Insets (5, 2, 0, 4) give x 5, y 2, width 100 - 5 = 95 and height 30 - 2 - 4 = 24, and the
    // line edit moves with them.
    field.setEdgeInsets(QMargins(5, 2, 0, 4));
    QCOMPARE(field.lineEdit()->geometry(), QRect(5, 2, 95, 24));
}

namespace {
// The first column with a dark pixel, or -1.
int firstInkColumn(QWidget &widget)
{
    // A pixel whose grey value is under 128 counts as ink; columns are scanned left to right.
    const QImage image = widget.grab().toImage();
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128)
                return x;
        }
    }
    return -1;
}
} // namespace

void TestLayoutViews::insetLabelSizeAndTextStart()
{
    Label plain("Hello");
    InsetLabel inset("Hello");
    inset.setEdgeInsets(QMargins(12, 0, 0, 0));
    // A left inset of 12 widens the intrinsic size by exactly 12; with no top or bottom inset the
    // height is the plain label's.
    QCOMPARE(inset.intrinsicContentSize().width(), plain.intrinsicContentSize().width() + 12);
    QCOMPARE(inset.intrinsicContentSize().height(), plain.intrinsicContentSize().height());
    for (Label *label : {static_cast<Label *>(&plain), static_cast<Label *>(&inset)}) {
        // A white background leaves the text as the only dark pixels, and each label is sized to
        // its intrinsic size before being grabbed.
        label->setBackgroundColor(Qt::white);
        label->resize(label->intrinsicContentSize());
    }
    const int plainStart = firstInkColumn(plain);
    const int insetStart = firstInkColumn(inset);
    QVERIFY(plainStart >= 0);
    // The inset moves the text's first ink 12 pixels to the right.
    QCOMPARE(insetStart - plainStart, 12);
}

void TestLayoutViews::insetLabelWrapsAtItsWidth()
{
    InsetLabel label("Several words that wrap over more than one line");
    label.setNumberOfLines(0);
    label.resize(90, 200);
    label.show();
    // Once shown at width 90, the preferred wrapping width follows the label's width.
    QCOMPARE(label.preferredMaxLayoutWidth(), 90.0);
    // Wrapped over several lines, the intrinsic height exceeds one line of the font.
    QVERIFY(label.intrinsicContentSize().height() > QFontMetrics(label.font()).height());
}

void TestLayoutViews::roundCornerDefaultsAndPath()
{
    RoundCornerView view;
    QCOMPARE(view.radius(), 5.0);
    // The default corner set, 3, leaves the top two corners rounded and the bottom two square, as
    // the path checks below show.
    QCOMPARE(view.corners(), 3u);
    QCOMPARE(view.borderWidth(), 1.0);
    view.resize(100, 40);
    // The path is rebuilt for the current size, so it has to follow the resize.
    view.updateRoundedCorners();
    const QPainterPath path = view.bezier();
    // The top corners are cut, the bottom ones are square.
    QVERIFY(!path.contains(QPointF(0.5, 0.5)));
    QVERIFY(!path.contains(QPointF(99.5, 0.5)));
    QVERIFY(path.contains(QPointF(0.5, 39.5)));
    QVERIFY(path.contains(QPointF(99.5, 39.5)));
    QVERIFY(path.contains(QPointF(50, 20)));
}

void TestLayoutViews::roundCornerWithoutBorderStillClips()
{
    QWidget parent;
    parent.resize(100, 100);
    auto *view = new RoundCornerView(&parent);
    view->setGeometry(0, 0, 100, 100);
    view->setRadius(20);
    view->setCorners(RoundCornerView::AllCorners);
    view->setBackgroundColor(Qt::white);
    view->setBorderWidth(0);
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    view->setPalette(palette);
    QImage canvas(100, 100, QImage::Format_ARGB32);
    canvas.fill(Qt::blue);
    parent.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    // (1, 1) lies outside a radius-20 corner, so the blue canvas shows through.
    QCOMPARE(canvas.pixelColor(1, 1), QColor(Qt::blue)); // clipped corner
    // With border width 0 the top edge is fill colour, with no outline drawn.
    QCOMPARE(canvas.pixelColor(50, 1), QColor(Qt::white)); // no outline along the top
    QCOMPARE(canvas.pixelColor(50, 50), QColor(Qt::white));
    view->setBorderWidth(2);
    canvas.fill(Qt::blue);
    parent.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    // Row 0 is now dark; the outline takes the black WindowText colour set above.
    QVERIFY(qGray(canvas.pixel(50, 0)) < 100); // the outline is stroked
    // Another view can be clipped to the same shape.
    QWidget other;
    other.resize(100, 100);
    // maskView gives the other widget a mask of the view's rounded shape, cutting off its corners.
    view->maskView(&other);
    QVERIFY(!other.mask().contains(QPoint(1, 1)));
    QVERIFY(other.mask().contains(QPoint(50, 50)));
}

void TestLayoutViews::parentViewControllerLookup()
{
    Screen screen;
    QWidget *root = screen.view();
    auto *middle = new QWidget(root);
    auto *named = new UIViewWithParentViewController(middle);
    // The lookup walks up through the plain widget to the screen whose view holds it.
    QCOMPARE(named->parentViewController(), &screen); // the screen whose view holds it
    Screen other;
    named->setUseThisParentViewController(&other);
    QCOMPARE(named->parentViewController(), &other);
    auto *inner = new UIViewWithParentViewController(named);
    // A view that names no screen asks the nearest enclosing view that does.
    QCOMPARE(inner->parentViewController(), &other); // asks the nearest view that names one
    UIViewWithParentViewController loose;
    // With no parent and nothing set, the lookup gives null.
    QVERIFY(!loose.parentViewController());
}

QTEST_MAIN(TestLayoutViews)
#include "tst_LayoutViews.moc"
