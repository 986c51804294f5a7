/*
 * Tests that QSSqueezeSideways stacks its top and bottom views while its height reaches the ideal
 * height, which is the top height plus the margin plus the bottom height, and sets them side by
 * side below that. make() builds one with fixed-size Box views of 100x40 and 80x30 and a margin of
 * 8, which gives a minimum height of 40 and an ideal height of 78. init forces the phone idiom and
 * cleanup resets DeviceProfile, so each test starts from the same device state. The tests cover
 * the switching threshold, the resulting geometry, the portrait-phone flag, the height constraints
 * placed in the parent and moved on reparenting, the fitting sizes, and labels whose text arrives
 * after layout.
 */
#include "foundation/QSSqueezeSideways.h"
#include "platform/DeviceProfile.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

#include <QTest>
#include <QVBoxLayout>

namespace {
// A view whose intrinsic size is fixed at construction, so every layout number in these tests can
// be worked out by hand.
class Box : public View
{
public:
    explicit Box(const QSize &size)
        : size_(size)
    {
    }
    QSize intrinsicContentSize() const override { return size_; }

private:
    QSize size_;
};
} // namespace

class TestQSSqueezeSideways : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { DeviceProfile::resetForTesting(); }
    void switchesAtTheIdealHeight_data();
    void switchesAtTheIdealHeight();
    void laysTheViewsOutForTheMode();
    void phoneInPortraitStaysStacked();
    void heightsAreAskedOfTheParent();
    void secondParentTakesTheConstraints();
    void fittingSizes();
    void textGivenLaterIsAskedFor();

private:
    QSSqueezeSideways *make(QWidget *parent = nullptr);
    Box *top_ = nullptr;
    Box *bottom_ = nullptr;
};

void TestQSSqueezeSideways::init()
{
    DeviceProfile::resetForTesting();
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::Idiom::Phone);
}

// The parent is set last, after the views and margin are in place. secondParentTakesTheConstraints
// shows that the views are taken in when the parent arrives. Without a parent the caller owns the
// result.
QSSqueezeSideways *TestQSSqueezeSideways::make(QWidget *parent)
{
    auto *squeeze = new QSSqueezeSideways;
    top_ = new Box(QSize(100, 40));
    bottom_ = new Box(QSize(80, 30));
    squeeze->setTopView(top_);
    squeeze->setBottomView(bottom_);
    squeeze->setMargin(8);
    if (parent)
        squeeze->setParent(parent);
    return squeeze;
}

void TestQSSqueezeSideways::switchesAtTheIdealHeight_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("squeezed");
    QTest::newRow("well above") << 200.0 << false;
    // 78 = 40 + 8 + 30. At exactly this height it stays stacked, so squeezing starts only strictly
    // below the ideal height.
    QTest::newRow("exactly ideal") << 78.0 << false;
    QTest::newRow("just under") << 77.9 << true;
    // Even at the minimum height, where only the top view fits stacked, it squeezes.
    QTest::newRow("top only") << 40.0 << true;
}

void TestQSSqueezeSideways::switchesAtTheIdealHeight()
{
    QFETCH(double, height);
    QFETCH(bool, squeezed);
    QWidget parent;
    QSSqueezeSideways *squeeze = make(&parent);
    QCOMPARE(squeeze->minHeight(), 40.0);
    QCOMPARE(squeeze->idealHeight(), 78.0);
    QCOMPARE(squeeze->shouldSqueeze(height), squeezed);
    // shouldSqueeze only answers the question. heightChanged is what switches squeezedMode.
    squeeze->heightChanged(height);
    QCOMPARE(squeeze->squeezedMode(), squeezed);
}

void TestQSSqueezeSideways::laysTheViewsOutForTheMode()
{
    QWidget parent;
    parent.resize(300, 200);
    QSSqueezeSideways *squeeze = make(&parent);
    squeeze->setGeometry(0, 0, 300, 78);
    parent.show();
    QVERIFY(!squeeze->squeezedMode());
    squeeze->layout()->activate();
    // Stacked: full width, top over bottom with the margin.
    QCOMPARE(top_->geometry(), QRect(0, 0, 300, 40));
    // The bottom view starts at y 48, which is the top view's 40 plus the margin of 8.
    QCOMPARE(bottom_->geometry(), QRect(0, 48, 300, 30));
    // Resizing one pixel below the ideal height flips the mode without an explicit heightChanged
    // call.
    squeeze->resize(300, 77);
    QVERIFY(squeeze->squeezedMode());
    squeeze->layout()->activate();
    // Side by side: top on the left, both centred on the height.
    QCOMPARE(top_->geometry().left(), 0);
    QCOMPARE(bottom_->geometry().right(), 299);
    // QRect::right() is left + width - 1, so bottom.left - top.right - 1 is the gap in pixels,
    // which must equal the margin of 8.
    QCOMPARE(bottom_->geometry().left() - top_->geometry().right() - 1, 8);
    // Centring uses integer division: (77 - 40) / 2 = 18 for the top view and (77 - 30) / 2 = 23
    // for the bottom view.
    QCOMPARE(top_->geometry().top(), (77 - 40) / 2);
    QCOMPARE(bottom_->geometry().top(), (77 - 30) / 2);
    squeeze->resize(300, 78);
    QVERIFY(!squeeze->squeezedMode());
}

void TestQSSqueezeSideways::phoneInPortraitStaysStacked()
{
    QWidget parent;
    QSSqueezeSideways *squeeze = make(&parent);
    // With the flag on, a phone in portrait answers false for every height, including 10, which is
    // below the minimum of 40.
    squeeze->setAlwaysSqueezeForIphonePortrait(true);
    for (double h : {10.0, 40.0, 77.9, 200.0})
        QVERIFY(!squeeze->shouldSqueeze(h));
    // In landscape, or on a tablet, the rule does not hold.
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::Idiom::Tablet);
    QVERIFY(squeeze->shouldSqueeze(77.9));
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::Idiom::Phone);
    DeviceProfile::sharedInstance().setDeviceOrientation(DeviceProfile::OrientationLandscapeLeft);
    DeviceProfile::sharedInstance().attemptRotationToDeviceOrientation();
    QVERIFY(squeeze->shouldSqueeze(77.9));
}

void TestQSSqueezeSideways::heightsAreAskedOfTheParent()
{
    QWidget parent;
    auto *layout = new QVBoxLayout(&parent);
    layout->setContentsMargins(0, 0, 0, 0);
    QSSqueezeSideways *squeeze = make();
    layout->addWidget(squeeze);
    // At least the top view's height; ideally room for both.
    QCOMPARE(squeeze->minimumHeight(), 40);
    QCOMPARE(squeeze->sizeHint().height(), 78);
    const LayoutConstraintList constraints = squeeze->heightConstraints();
    // The parent gets two height constraints, one at priority 750 and one at priority 10.
    QCOMPARE(constraints.size(), 2);
    QCOMPARE(constraints.at(0)->priority(), 750.0);
    QCOMPARE(constraints.at(1)->priority(), 10.0);
    // A short parent squeezes it.
    parent.resize(300, 60);
    parent.show();
    layout->activate();
    QCOMPARE(squeeze->height(), 60);
    QVERIFY(squeeze->squeezedMode());
    parent.resize(300, 200);
    layout->activate();
    QCOMPARE(squeeze->height(), 78); // it does not grow past its wish
    QVERIFY(!squeeze->squeezedMode());
}

void TestQSSqueezeSideways::secondParentTakesTheConstraints()
{
    QWidget first, second;
    QSSqueezeSideways *squeeze = make(&first);
    // The constraints are registered against the parent widget, not against the squeeze view
    // itself.
    QCOMPARE(LayoutConstraint::constraintsOf(&first).size(), 2);
    // The views were added when it first got a parent.
    QCOMPARE(top_->parentWidget(), squeeze);
    QCOMPARE(bottom_->parentWidget(), squeeze);
    squeeze->setParent(&second);
    // Reparenting removes the constraints from the old parent and recreates them in the new one,
    // so they never sit in both.
    QVERIFY(LayoutConstraint::constraintsOf(&first).isEmpty());
    QCOMPARE(LayoutConstraint::constraintsOf(&second).size(), 2);
    QCOMPARE(squeeze->heightConstraints().size(), 2);
    for (const auto &c : squeeze->heightConstraints())
        QCOMPARE(c->container(), &second);
    squeeze->setParent(nullptr);
    QVERIFY(LayoutConstraint::constraintsOf(&second).isEmpty());
    // With no parent the constraints are gone and the minimum height drops to 0.
    QCOMPARE(squeeze->minimumHeight(), 0);
    // Nothing owns it once it is unparented, so it is deleted here.
    delete squeeze;
}

void TestQSSqueezeSideways::fittingSizes()
{
    QWidget parent;
    QSSqueezeSideways *squeeze = make(&parent);
    top_->resize(100, 33);
    // The compressed size follows the top view's current height of 33 rather than its intrinsic
    // 40, and its width is 0.
    QCOMPARE(squeeze->compressedFittingSize(), QSize(0, 33));
    QCOMPARE(squeeze->intrinsicContentSize(), QSize(100, 78));
    squeeze->heightChanged(50);
    // Once squeezed by a height of 50, the width becomes 100 + 8 + 80 = 188 and the height is 40.
    QCOMPARE(squeeze->intrinsicContentSize(), QSize(100 + 8 + 80, 40));
}

void TestQSSqueezeSideways::textGivenLaterIsAskedFor()
{
    QWidget parent;
    auto *layout = new QVBoxLayout(&parent);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *squeeze = new QSSqueezeSideways;
    auto *title = new Label;
    auto *length = new Label;
    title->setFont(Fonts::boldSystemFont(16));
    length->setFont(Fonts::systemFont(14));
    squeeze->setTopView(title);
    squeeze->setBottomView(length);
    squeeze->setMargin(10);
    layout->addWidget(squeeze);
    layout->addStretch(1);
    parent.resize(375, 667);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // Empty labels at set-up, as a screen makes them before it knows the file.
    QCOMPARE(squeeze->idealHeight(), 10.0);
    title->setText(QStringLiteral("Big Buck Bunny (2008).mkv"));
    length->setText(QStringLiteral("9 minutes"));
    // The expected ideal height is rebuilt from the labels' own size hints once their text is
    // known.
    const int ideal = title->sizeHint().height() + 10 + length->sizeHint().height();
    // QTRY_COMPARE keeps processing events until the value matches, because the size hint and the
    // layout update after the text changes rather than at once.
    QTRY_COMPARE(squeeze->sizeHint().height(), ideal);
    QTRY_COMPARE(squeeze->height(), ideal);
    QVERIFY(!squeeze->squeezedMode());
    // The title is shown whole: nothing of it lies outside the container.
    QTRY_COMPARE(title->geometry(), QRect(0, 0, 375, title->sizeHint().height()));
}

QTEST_MAIN(TestQSSqueezeSideways)
#include "tst_QSSqueezeSideways.moc"
