/*
 * Tests a bar widget that, once it reports painting from a picture, should keep its style-sheet
 * look over a changing backdrop without repainting its child controls. Each test gets a fresh
 * ChangingPicture window holding the bar, a CountingLabel and a button, and init waits until the
 * bar reports paintsFromPicture(). The tests compare grabbed window pixels with a copy painted the
 * ordinary way and count label paints. They also drive the bar through contentsChanged(), mouse
 * presses and hide/show to check when it falls back to ordinary painting and when it takes its
 * picture again.
 */
#include "player/overlay/CachedBar.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A label that counts its own paints.
class CountingLabel final : public QLabel
{
public:
    using QLabel::QLabel;
    // The tests read this before and after an action; an unchanged count means the bar showed the
    // label without calling its paintEvent.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        QLabel::paintEvent(event);
    }
};

// A picture under the bar that changes with every repaint, as a movie does.
class ChangingPicture final : public QWidget
{
public:
    using QWidget::QWidget;
    // The red channel of the fill, kept within QColor's 0 to 255 range; tests change it and
    // repaint to vary what shows through the bar.
    int shade = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(shade, 80, 160));
    }
};

// Blending the picture of the bar may round a channel differently from painting it directly.
int maxChannelDifference(const QImage &a, const QImage &b)
{
    // Images of different sizes count as the largest possible difference, so any tolerance below
    // 255 fails; alpha is ignored and only red, green and blue are compared.
    if (a.size() != b.size())
        return 255;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

// The background alpha of 170 keeps the bar translucent so the window's picture shows through it;
// the pressed rule turns the button white, which the press test relies on to see a change.
const QString kBarStyle = u"#bar { background-color: rgba(0,0,0,170); border: 1px solid rgba(255,255,255,50); border-radius: 20px; } QToolButton { background-color: rgba(255,255,255,190); border-radius: 8px; } QToolButton:pressed { background-color: white; } QLabel { color: white; }"_s;

} // namespace

class TestCachedBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void looksAsTheStyleSheetPaintsIt();
    void picturesUnderTheBarLeaveItsControlsUnpainted();
    void aReportedChangeShowsOnTheNextTurn();
    void aPressOnAControlShowsItPressed();
    void aHiddenBarTakesNoPicture();
    void aControlGrabbedAlonePaintsItself();

private:
    // The window's pixels where the bar is.
    QImage barPixels() const;

    ChangingPicture *window_ = nullptr;
    CachedBar *bar_ = nullptr;
    CountingLabel *label_ = nullptr;
    QToolButton *button_ = nullptr;
};

void TestCachedBar::init()
{
    window_ = new ChangingPicture();
    window_->resize(400, 200);
    bar_ = new CachedBar(window_);
    bar_->setObjectName(u"bar"_s);
    // A plain QWidget subclass draws its style-sheet background only with this attribute; the
    // ordinary copy in looksAsTheStyleSheetPaintsIt sets it too so the two match.
    bar_->setAttribute(Qt::WA_StyledBackground);
    bar_->setStyleSheet(kBarStyle);
    bar_->setGeometry(20, 40, 360, 100);
    auto *column = new QVBoxLayout(bar_);
    label_ = new CountingLabel(u"00:12"_s, bar_);
    button_ = new QToolButton(bar_);
    button_->setText(u"Play"_s);
    column->addWidget(label_);
    column->addWidget(button_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    // Every test starts with the bar reporting that it paints from its picture; QTRY_VERIFY keeps
    // the event loop turning until it does or times out.
    QTRY_VERIFY(bar_->paintsFromPicture());
}

void TestCachedBar::cleanup()
{
    // The bar, label and button are children of the window, so this one delete frees them all.
    delete window_;
    window_ = nullptr;
}

QImage TestCachedBar::barPixels() const
{
    // Converting every grab to the same format lets the tests compare images by pixel values.
    return window_->grab(bar_->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The same bar painted the ordinary way, over the same picture.
void TestCachedBar::looksAsTheStyleSheetPaintsIt()
{
    // Built the same way as init, but with a plain QWidget in place of CachedBar, over a picture
    // of the same default shade of 0.
    ChangingPicture plainWindow;
    plainWindow.resize(window_->size());
    auto *plain = new QWidget(&plainWindow);
    plain->setObjectName(u"bar"_s);
    plain->setAttribute(Qt::WA_StyledBackground);
    plain->setStyleSheet(kBarStyle);
    plain->setGeometry(bar_->geometry());
    auto *column = new QVBoxLayout(plain);
    auto *label = new QLabel(label_->text(), plain);
    auto *button = new QToolButton(plain);
    button->setText(button_->text());
    column->addWidget(label);
    column->addWidget(button);
    plainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plainWindow));
    const QImage cached = barPixels();
    const QImage painted = plainWindow.grab(plain->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(cached.size(), painted.size());
    const int worst = maxChannelDifference(cached, painted);
    // The worst channel difference is printed when the check fails.
    QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
}

void TestCachedBar::picturesUnderTheBarLeaveItsControlsUnpainted()
{
    const int before = label_->paints;
    // The shades run 0, 40, 80, 120 and 160, each followed by an immediate full repaint of the
    // window.
    for (int shade = 0; shade < 5; ++shade) {
        window_->shade = 40 * shade;
        window_->repaint();
    }
    QCOMPARE(label_->paints, before);
    QVERIFY(bar_->paintsFromPicture());
    // The picture shows through the translucent bar: its corner follows the picture's colour.
    const QImage pixels = barPixels();
    // The loop left the shade at 160; going back to 0 must change the bar's pixels, which shows
    // the picture is blended in each time rather than frozen.
    window_->shade = 0;
    window_->repaint();
    QVERIFY(barPixels() != pixels);
}

void TestCachedBar::aReportedChangeShowsOnTheNextTurn()
{
    const QImage before = barPixels();
    label_->setText(u"00:13"_s);
    // Reporting a change must drop the picture at once, and a new one must be taken on a later
    // turn of the event loop.
    bar_->contentsChanged();
    QVERIFY(!bar_->paintsFromPicture());
    QTRY_VERIFY(bar_->paintsFromPicture());
    const QImage changed = barPixels();
    QVERIFY(changed != before);
    // Painted the ordinary way, the bar looks the same.
    const int paintsBefore = label_->paints;
    // Hiding and showing makes the bar paint the ordinary way, so the label repaints; that result
    // must match the cached look within 2 per channel.
    bar_->hide();
    bar_->show();
    const QImage painted = barPixels();
    QVERIFY(label_->paints > paintsBefore);
    QVERIFY(maxChannelDifference(painted, changed) <= 2);
}

void TestCachedBar::aPressOnAControlShowsItPressed()
{
    const QImage before = barPixels();
    QTest::mousePress(button_, Qt::LeftButton);
    QVERIFY(button_->isDown());
    QTRY_VERIFY(bar_->paintsFromPicture());
    const QImage pressed = barPixels();
    QVERIFY(pressed != before);
    QTest::mouseRelease(button_, Qt::LeftButton);
    QTRY_VERIFY(bar_->paintsFromPicture());
    // After the release the pixels must equal the first grab exactly, with no tolerance.
    QCOMPARE(barPixels(), before);
}

void TestCachedBar::aHiddenBarTakesNoPicture()
{
    const QImage before = barPixels();
    bar_->hide();
    QVERIFY(!bar_->paintsFromPicture());
    label_->setText(u"00:14"_s);
    bar_->contentsChanged();
    // Pending events run here, yet the bar must still have no picture while hidden, even after a
    // reported change.
    QCoreApplication::processEvents();
    QVERIFY(!bar_->paintsFromPicture());
    bar_->show();
    QTRY_VERIFY(bar_->paintsFromPicture());
    // The text set while hidden shows once the bar is back.
    QVERIFY(barPixels() != before);
}

void TestCachedBar::aControlGrabbedAlonePaintsItself()
{
    window_->repaint();
    QCoreApplication::processEvents();
    QVERIFY(bar_->paintsFromPicture());
    const int before = label_->paints;
    // Grabbing the label by itself must call its paintEvent exactly once, even though the bar is
    // painting from its picture.
    QVERIFY(!label_->grab().isNull());
    QCOMPARE(label_->paints, before + 1);
}

QTEST_MAIN(TestCachedBar)
#include "tst_CachedBar.moc"
