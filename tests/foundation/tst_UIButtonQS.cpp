/*
 * Tests the UIButtonQS and UILabelQS helpers: the touch image, a white radial glow sized to the
 * button's frame or to its intrinsic size when the frame is empty; the colour and white styles;
 * the localisation insets; image buttons sized by their image; multi-line label shrinking in steps
 * of two points; the stored font sizes; the minimum font size fallback and its log lines; and the
 * grey fallback for an invalid text colour. Each test builds its own widgets, so nothing is shared
 * between them.
 */
#include "foundation/UIButtonQS.h"
#include "foundation/UILabelQS.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/LogCapture.h"

#include <QRegularExpression>
#include <QTest>

class TestUIButtonQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void touchImageTakesTheFrameOrIntrinsicSize();
    void touchImageOfAZeroButtonIsNull();
    void touchImageIsAWhiteGlow();
    void styleWithColorRoundsAndGlows();
    void localisationAndWhiteStyleInsets();
    void imageButtonsTakeTheImageSize();
    void labelKeepsTheMaximumWhenItFits();
    void labelShrinksUntilTheTextFits();
    void labelEndsWithTheLastSizeTried();
    void storedSizesAreKept();
    void minimumFontSizeFallsBackAndLogs();
    void safeTextColour();
};

void TestUIButtonQS::touchImageTakesTheFrameOrIntrinsicSize()
{
    Button button("A title");
    button.setContentEdgeInsets(QMargins(10, 7, 10, 7));
    button.resize(0, 0);
    const Image intrinsic = UIButtonQS::touchImage(&button);
    // With a zero frame, the image takes the button's intrinsic size. Once the button is 80x30,
    // the image matches the frame.
    QCOMPARE(intrinsic.size(), QSizeF(button.intrinsicContentSize()));
    button.resize(80, 30);
    QCOMPARE(UIButtonQS::touchImage(&button).size(), QSizeF(80, 30));
}

void TestUIButtonQS::touchImageOfAZeroButtonIsNull()
{
    LogCapture log;
    Button button;
    button.resize(0, 0);
    // A button with no title and no size gives a null image and logs the error checked below.
    QVERIFY(UIButtonQS::touchImage(&button).isNull());
    QVERIFY(log.errors().contains("building touch image for zero-size button. Set bounds before touch image"));
}

void TestUIButtonQS::touchImageIsAWhiteGlow()
{
    Button button;
    button.resize(100, 50);
    const QImage glow = UIButtonQS::touchImage(&button).pixels();
    // The centre is pure white at about 0.95 alpha.
    const QColor centre = glow.pixelColor(glow.width() / 2, glow.height() / 2);
    QCOMPARE(centre.red(), 255);
    QVERIFY(qAbs(centre.alphaF() - 0.95) < 0.03);
    // 0.4 of the radius out: 0.75 alpha.
    const QColor mid = glow.pixelColor(glow.width() / 2 + qRound(0.4 * glow.width() / 2), glow.height() / 2);
    QVERIFY(qAbs(mid.alphaF() - 0.75) < 0.05);
    QCOMPARE(glow.pixelColor(0, 0).alpha(), 0); // outside the ellipse
    // The glow is an ellipse squeezed to the 50-pixel height, so one pixel from the top edge its
    // alpha is below 40 of 255.
    QCOMPARE(glow.pixelColor(glow.width() / 2, 1).alpha() < 40, true); // the edge, squeezed to the height
}

void TestUIButtonQS::styleWithColorRoundsAndGlows()
{
    Button button("Go");
    button.resize(60, 30);
    UIButtonQS::styleWithColor(&button, Qt::red);
    QCOMPARE(button.cornerRadius(), 10.0);
    QCOMPARE(button.borderWidth(), 1.0);
    QCOMPARE(button.borderColor(), QColor(Qt::red));
    QVERIFY(!button.clipsToBounds());
    QCOMPARE(button.imageContentMode(), int(ImageView::ContentMode::Center));
    // Only the highlighted state gets a background, the 60x30 glow. The normal state has none.
    QCOMPARE(button.backgroundImage(Button::Highlighted).size(), QSizeF(60, 30));
    QVERIFY(button.backgroundImage(Button::Normal).isNull());
}

void TestUIButtonQS::localisationAndWhiteStyleInsets()
{
    Button button("Go");
    UIButtonQS::adjustForLocalisation(&button);
    QCOMPARE(button.contentEdgeInsets(), QMargins(10, 7, 10, 7));
    QVERIFY(button.titleLabel()->adjustsFontSizeToFitWidth());
    QCOMPARE(button.titleLabel()->minimumScaleFactor(), 0.6);
    button.resize(40, 40);
    UIButtonQS::useWhiteStyle(&button);
    // The white style sets all four insets to 10, replacing the localisation insets of 10, 7, 10,
    // 7.
    QCOMPARE(button.contentEdgeInsets(), QMargins(10, 10, 10, 10));
    QCOMPARE(button.borderColor(), QColor(Qt::white));
}

void TestUIButtonQS::imageButtonsTakeTheImageSize()
{
    QScopedPointer<Button> plain(UIButtonQS::buttonWithImageName("glossy.png", "glossyChecked.png"));
    QCOMPARE(plain->size(), QSize(30, 30));
    QVERIFY(!plain->image(Button::Highlighted).isNull());
    QScopedPointer<Button> tinted(UIButtonQS::buttonWithImageName("glossy.png", {}, Qt::red));
    QCOMPARE(tinted->image().renderingMode(), Image::RenderingMode::AlwaysTemplate);
    QCOMPARE(tinted->tintColor(), QColor(Qt::red));
    QScopedPointer<Button> background(UIButtonQS::buttonWithBackgroundImageName("glossy.png"));
    QVERIFY(!background->backgroundImage().isNull());
    QVERIFY(background->image().isNull());
    QScopedPointer<Button> missing(UIButtonQS::buttonWithImageName("noSuchImage"));
    // An image name that cannot be found leaves the button at 0x0.
    QCOMPARE(missing->size(), QSize(0, 0));
}

void TestUIButtonQS::labelKeepsTheMaximumWhenItFits()
{
    Label label("Short");
    label.resize(300, 100);
    // The short text fits at the maximum of 20, so the size is left there.
    UILabelQS::resizeMultilineWithMaxSize(&label, 20, 8, 0);
    QCOMPARE(Fonts::pointSize(label.font()), 20.0);
}

void TestUIButtonQS::labelShrinksUntilTheTextFits()
{
    Label label("A long title that has to wrap over several lines in this narrow label");
    label.setNumberOfLines(0);
    label.resize(120, 60);
    UILabelQS::resizeMultilineWithMaxSize(&label, 21, 6, 0);
    const double size = Fonts::pointSize(label.font());
    QVERIFY(size < 21);
    // Sizes step down by 2 from 21, so each size tried is odd.
    QCOMPARE(int(size) % 2, 1); // 2 apart from the maximum: 19, 17, 15...
    QVERIFY(label.measure(label.font(), 120).height() <= 60);
    // One size larger would not have fitted.
    QVERIFY(label.measure(Fonts::withSize(label.font(), size + 2), 120).height() > 60 || size + 2 > 21);
}

void TestUIButtonQS::labelEndsWithTheLastSizeTried()
{
    // 400 x's with a space after every ten give 40 words, far too many for a 60x10 label at any
    // size.
    Label label(QString(400, QLatin1Char('x')).replace(QRegularExpression("(x{10})"), "\\1 "));
    label.resize(60, 10);
    UILabelQS::resizeMultilineWithMaxSize(&label, 17, 10, 0);
    // 17, 15, 13, 11 tried; 9 would be under the minimum.
    QCOMPARE(Fonts::pointSize(label.font()), 11.0);
}

void TestUIButtonQS::storedSizesAreKept()
{
    Label label("Title");
    label.setFont(Fonts::systemFont(16));
    label.setMinimumScaleFactor(0.5);
    // The first call stores the current 16 points, and later font changes do not alter it. The
    // stored minimum is 16 × 0.5 = 8.
    QCOMPARE(UILabelQS::qsStoredFontSize(&label), 16.0);
    label.setFont(Fonts::systemFont(10));
    QCOMPARE(UILabelQS::qsStoredFontSize(&label), 16.0); // kept from the first call
    QCOMPARE(UILabelQS::qsStoredMinimumFontSize(&label), 8.0);
    UILabelQS::qsSetMinimumScaleFactor(&label, 0.6);
    QCOMPARE(label.minimumScaleFactor(), 0.6);
    // The new minimum font size is taken from the current 10-point font: 10 × 0.6 = 6.
    QCOMPARE(label.minimumFontSize(), 6.0);
}

void TestUIButtonQS::minimumFontSizeFallsBackAndLogs()
{
    Label label("Title");
    label.setFont(Fonts::systemFont(20));
    label.setMinimumScaleFactor(0.5);
    // Each call logs four info lines, and all four are expected.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("min scale factor: .*"));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("point size: .*"));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("min font: .*"));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("min: .*"));
    // 20 × 0.5 = 10 while a scale factor is set. With a scale factor of 0, the explicit minimum
    // font size of 9 is used instead.
    QCOMPARE(UILabelQS::qsMinimumFontSize(&label), 10.0);
    label.setMinimumScaleFactor(0);
    label.setMinimumFontSize(9);
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("min scale factor: .*"));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("point size: .*"));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("min font: .*"));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("min: .*"));
    QCOMPARE(UILabelQS::qsMinimumFontSize(&label), 9.0);
}

void TestUIButtonQS::safeTextColour()
{
    Label label;
    UILabelQS::safeSetTextColor(&label, QColor());
    // An invalid colour falls back to gray, while a valid one is applied as given.
    QCOMPARE(label.textColor(), QColor(Qt::gray));
    UILabelQS::safeSetTextColor(&label, Qt::red);
    QCOMPARE(label.textColor(), QColor(Qt::red));
}

QTEST_MAIN(TestUIButtonQS)
#include "tst_UIButtonQS.moc"
