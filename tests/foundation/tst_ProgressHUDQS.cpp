/*
 * Tests the toast helper and the image helpers that it and the screens use. The toast test drives
 * timing through a fake clock and scheduler: the toast shows, hides at two seconds, and is deleted
 * once the scheduler runs on and deferred deletes are delivered. The image tests build small
 * QImages by hand so pixel colours can be checked exactly, and use named images where only sizes
 * and flags matter.
 */
#include "foundation/ProgressHUDQS.h"
#include "foundation/UIImageConvenience.h"
#include "platform/ui/Animations.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "support/FakeScheduler.h"
#include "support/TempDataRoot.h"

#include <QPainter>
#include <QTest>

// The toast, and the image helpers it and the screens use.
class TestProgressHUDQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toastShowsForTwoSecondsOnTheWindow();
    void tintThroughTheAlpha_data();
    void tintThroughTheAlpha();
    void resizedAndCombined();
    void savedAsPng();
    void stretchableAndTemplateByName();
};

void TestProgressHUDQS::toastShowsForTwoSecondsOnTheWindow()
{
    // With animations on, the toast is only gone after the scheduler runs a further 400 ms past
    // the hide and deferred deletes are delivered.
    Animations::setEnabled(true);
    FakeClock clock;
    FakeScheduler scheduler(clock);
    Window window;
    window.resize(400, 600);
    // The toast is asked for on an inner child but must land on that child's window, as the parent
    // check shows.
    auto *inner = new QWidget(&window);
    inner->setGeometry(10, 10, 50, 50);
    window.show();
    const Image check = Image::named("checkmark.png");
    QPointer<ProgressHUD> hud = ProgressHUDQS::showToastInView(inner, check, "Copied", "to the movie folder");
    QCOMPARE(hud->parentWidget(), &window); // on the view's window
    QCOMPARE(hud->mode(), ProgressHUD::Mode::CustomView);
    QCOMPARE(qobject_cast<ImageView *>(hud->customView())->image(), check);
    QCOMPARE(hud->labelText(), QString("Copied"));
    QCOMPARE(hud->detailsLabelText(), QString("to the movie folder"));
    QCOMPARE(hud->yOffset(), -100.0);
    QVERIFY(hud->removeFromSuperViewOnHide());
    // At 1999 ms it still shows, and the next 1 ms reaches the two-second limit.
    scheduler.advance(1999);
    QVERIFY(hud->isShowing());
    scheduler.advance(1);
    QVERIFY(!hud->isShowing());
    scheduler.advance(400);
    // Deletion is deferred, so pending DeferredDelete events must be delivered before the QPointer
    // clears.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!hud);
    // A null view gives a null result and no toast.
    QVERIFY(!ProgressHUDQS::showToastInView(nullptr, check, "x", "y"));
}

void TestProgressHUDQS::tintThroughTheAlpha_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("colour only") << 0.0 << QColor(Qt::red);
    // A blue pixel tinted red at fraction 0.5 is expected at red 128 and blue 127, about half of
    // each, while fraction 0 gives pure red.
    QTest::newRow("half the image over it") << 0.5 << QColor(128, 0, 127);
}

void TestProgressHUDQS::tintThroughTheAlpha()
{
    QFETCH(double, fraction);
    QFETCH(QColor, expected);
    QImage pixels(4, 4, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    pixels.setPixelColor(1, 1, Qt::blue);
    const Image image(pixels);
    // An invalid colour returns the image unchanged.
    QVERIFY(UIImageConvenience::imageTintedWithColor(image, QColor()) == image); // no colour: the image itself
    const QImage tinted = UIImageConvenience::imageTintedWithColor(image, Qt::red, fraction).pixels();
    const QColor c = tinted.pixelColor(1, 1);
    // A tolerance of 2 per channel allows for rounding in the blend.
    QVERIFY(qAbs(c.red() - expected.red()) <= 2);
    QVERIFY(qAbs(c.blue() - expected.blue()) <= 2);
    // The tint follows the alpha, so fully transparent pixels stay transparent.
    QCOMPARE(tinted.pixelColor(3, 3).alpha(), 0); // transparent stays transparent
}

void TestProgressHUDQS::resizedAndCombined()
{
    const Image base = Image::named("glossy.png");
    const Image small = UIImageConvenience::imageResizedTo(base, QSizeF(15, 10));
    QCOMPARE(small.size(), QSizeF(15, 10));
    QImage dot(2, 2, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::red);
    // The overlay is drawn at the given point, and the result keeps the base image's size.
    const Image combined = UIImageConvenience::addImage(base, Image(dot), QPointF(5, 5));
    QCOMPARE(combined.size(), base.size());
    QCOMPARE(combined.pixels().pixelColor(5, 5), QColor(Qt::red));
}

void TestProgressHUDQS::savedAsPng()
{
    TempDataRoot root;
    const Image image = Image::named("checkmark.png");
    // Saving creates the missing sub directory.
    QVERIFY(UIImageConvenience::saveToFile(image, "check.png", root.path() + "/sub"));
    QImage back;
    QVERIFY(back.load(root.path() + "/sub/check.png", "PNG"));
    QCOMPARE(back.size(), image.pixels().size());
    // A null image fails to save and leaves no file behind.
    QVERIFY(!UIImageConvenience::saveToFile(Image(), "none.png", root.path()));
    QVERIFY(!QFile::exists(root.path() + "/none.png"));
    // Reading the saved file back gives the same point size as the image it came from.
    const Image reread = UIImageConvenience::imageWithContentsOfResolutionIndependentFile(root.path() + "/sub/check.png");
    QCOMPARE(reread.size(), image.size());
}

void TestProgressHUDQS::stretchableAndTemplateByName()
{
    // Named image with a left cap of 30 and a top cap of 0.
    const Image row = UIImageConvenience::stretchableImageNamed("tableRowBackground.png", 30, 0);
    QVERIFY(row.isStretchable());
    QCOMPARE(row.capInsets().left(), 30);
    // An unknown name gives a null image instead of failing.
    QVERIFY(UIImageConvenience::stretchableImageNamed("noSuchImage").isNull());
    QCOMPARE(UIImageConvenience::templateImageNamed("glossy.png").renderingMode(), Image::RenderingMode::AlwaysTemplate);
}

QTEST_MAIN(TestProgressHUDQS)
#include "tst_ProgressHUDQS.moc"
