/*
 * Tests ProgressHUD, Spinner and InAppBanner with animations on and time driven by a FakeScheduler
 * over a FakeClock. Fades, delayed hides, spinner steps and banner timeouts move only when a test
 * calls advance. init makes a fresh 400x600 key window for each test. cleanup deletes that window,
 * then settles posted events, then removes the scheduler and clock. Objects that remove themselves
 * are watched through QPointer and checked after settle.
 */
#include "platform/UserInitiatedScope.h"
#include "platform/ui/Animations.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InAppBanner.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/Window.h"
#include "support/FakeScheduler.h"

#include <QPushButton>
#include <QTest>

// The HUD, its delayed hiding and the banner, on the fake clock: animations stay on, so their
// frames run on the fake scheduler too.
class TestProgressHUD : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void showCoversTheViewAndFadesIn();
    void hideAfterDelayRunsOnTheScheduler();
    void laterShowCancelsAPendingHide();
    void cancelButtonRunsItsClosureAndHides();
    void modesShowTheirIndicator();
    void hideHUDForViewFindsTheTopOne();
    void spinnerTurnsOnlyWhileAnimatingAndShown();
    void bannerStaysItsTimeThenGoes();
    void bannerTapRunsItsClosureOnce();
    void newerBannerReplacesTheOld();

private:
    // processEvents alone does not run DeferredDelete events, so settle sends them explicitly.
    // After it returns, objects given to deleteLater are gone.
    static void settle();
    FakeClock *clock_ = nullptr;
    FakeScheduler *scheduler_ = nullptr;
    Window *window_ = nullptr;
};

void TestProgressHUD::init()
{
    // Enabled at every init, so fades and slides run as scheduled frames rather than jumping to
    // their end.
    Animations::setEnabled(true);
    clock_ = new FakeClock;
    // The scheduler reads the fake clock; advancing the scheduler moves both.
    scheduler_ = new FakeScheduler(*clock_);
    window_ = new Window;
    window_->resize(400, 600);
    window_->makeKeyAndVisible();
}

void TestProgressHUD::cleanup()
{
    delete window_;
    // Deferred deletes are flushed while the scheduler and clock still exist.
    settle();
    delete scheduler_;
    delete clock_;
}

void TestProgressHUD::settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestProgressHUD::showCoversTheViewAndFadesIn()
{
    ProgressHUD *hud = ProgressHUD::showHUDAddedTo(window_, true);
    hud->setLabelText("Loading");
    QCOMPARE(hud->geometry(), window_->rect());
    QVERIFY(hud->isShowing());
    // An animated show starts fully transparent. It is partway at 150 ms and fully opaque by 350
    // ms.
    QCOMPARE(hud->alpha(), 0.0);
    scheduler_->advance(150);
    QVERIFY(hud->alpha() > 0.0 && hud->alpha() < 1.0);
    scheduler_->advance(200);
    QCOMPARE(hud->alpha(), 1.0);
    // The panel sits in the middle; the offset moves it.
    QCOMPARE(hud->panel()->geometry().center().y(), window_->rect().center().y());
    hud->setYOffset(-100);
    // A tolerance of one pixel allows for rounding when the panel is centred with the offset.
    QVERIFY(qAbs(hud->panel()->geometry().center().y() - (window_->rect().center().y() - 100)) <= 1);
    window_->resize(500, 700);
    QCOMPARE(hud->geometry(), window_->rect()); // follows the view's size
}

void TestProgressHUD::hideAfterDelayRunsOnTheScheduler()
{
    // A QPointer, because once hidden this HUD is removed from its view and deleted.
    QPointer<ProgressHUD> hud = ProgressHUD::showHUDAddedTo(window_, false);
    int completions = 0;
    hud->setCompletionBlock([&] { ++completions; });
    // A 2.0 second delay: at 1999 ms it is still fully shown. At 2000 ms the hide starts, and 400
    // ms later the HUD is invisible.
    hud->hideHUD(true, 2.0);
    scheduler_->advance(1999);
    QVERIFY(hud->isShowing());
    QCOMPARE(hud->alpha(), 1.0);
    scheduler_->advance(1);
    QVERIFY(!hud->isShowing());
    QVERIFY(hud->isVisible()); // fading
    scheduler_->advance(400);
    QVERIFY(hud && !hud->isVisible());
    // The completion block ran exactly once, when the fade ended.
    QCOMPARE(completions, 1);
    settle();
    QVERIFY(!hud); // removed from its view once hidden
}

void TestProgressHUD::laterShowCancelsAPendingHide()
{
    // Built directly on the window rather than through showHUDAddedTo, and owned by this test's
    // stack.
    ProgressHUD hud(window_);
    hud.showHUD(false);
    hud.hideHUD(false, 1.0);
    // Showing again cancels the one-second hide, so even 5000 ms later it is still showing.
    hud.showHUD(false);
    scheduler_->advance(5000);
    QVERIFY(hud.isShowing());
    QCOMPARE(scheduler_->pendingCount(), 1); // only the spinner's turning is left
}

void TestProgressHUD::cancelButtonRunsItsClosureAndHides()
{
    ProgressHUD hud(window_);
    int cancels = 0;
    bool inScope = false;
    // The closure also records whether a user-initiated scope is active while it runs.
    hud.setCancelBlock("Cancel", [&] {
        ++cancels;
        inScope = UserInitiatedScope::isActive();
    });
    hud.showHUD(false);
    QVERIFY(hud.cancelButton()->isVisible());
    QTest::mouseClick(hud.cancelButton(), Qt::LeftButton);
    QCOMPARE(cancels, 1);
    QVERIFY(inScope);
    // The click ends showing at once. The fade away then takes 400 ms before the HUD is not
    // visible.
    QVERIFY(!hud.isShowing());
    scheduler_->advance(400);
    QVERIFY(!hud.isVisible());
}

void TestProgressHUD::modesShowTheirIndicator()
{
    ProgressHUD hud(window_);
    hud.showHUD(false);
    // The default mode shows a turning spinner.
    Spinner *spinner = hud.findChild<Spinner *>();
    QVERIFY(spinner->isVisible());
    QVERIFY(spinner->isAnimating());
    auto *image = new ImageView(Image::drawn(QSizeF(37, 37), [](QPainter &) {}));
    // The custom view is set before switching mode, and it ends up parented to the panel.
    hud.setCustomView(image);
    hud.setMode(ProgressHUD::Mode::CustomView);
    QVERIFY(!spinner->isVisible());
    QVERIFY(image->isVisible());
    QCOMPARE(image->parentWidget(), hud.panel());
    hud.setMode(ProgressHUD::Mode::Text);
    hud.setLabelText("Saved");
    QVERIFY(!image->isVisible());
    QVERIFY(hud.label()->isVisible());
    // The details label stays hidden; no details text was set.
    QVERIFY(!hud.detailsLabel()->isVisible());
}

void TestProgressHUD::hideHUDForViewFindsTheTopOne()
{
    // With no HUD on the view there is nothing to hide, so the call returns false.
    QVERIFY(!ProgressHUD::hideHUDForView(window_, false));
    ProgressHUD *first = ProgressHUD::showHUDAddedTo(window_, false);
    ProgressHUD *second = ProgressHUD::showHUDAddedTo(window_, false);
    // The most recently added HUD is the one found. Once it is hidden, the earlier one is found
    // again.
    QCOMPARE(ProgressHUD::HUDForView(window_), second);
    QVERIFY(ProgressHUD::hideHUDForView(window_, false));
    QCOMPARE(ProgressHUD::HUDForView(window_), first);
}

void TestProgressHUD::spinnerTurnsOnlyWhileAnimatingAndShown()
{
    Spinner spinner(Spinner::Style::Gray, window_);
    // A stopped spinner is hidden and schedules nothing.
    QVERIFY(!spinner.isVisible()); // hidden while stopped
    QCOMPARE(scheduler_->pendingCount(), 0);
    spinner.startAnimating();
    QVERIFY(spinner.isVisible());
    const int before = spinner.step();
    // One step every 1000 / 12 = 83 ms, twelve steps a turn. The step wraps modulo 12.
    scheduler_->advance(1000 / 12);
    QCOMPARE(spinner.step(), (before + 1) % 12);
    spinner.stopAnimating();
    QVERIFY(!spinner.isVisible());
    QCOMPARE(scheduler_->pendingCount(), 0);
    // Animations off: it shows, still.
    Animations::setEnabled(false);
    spinner.startAnimating();
    QVERIFY(spinner.isVisible());
    QCOMPARE(scheduler_->pendingCount(), 0);
    // Animations are re-enabled, so the scheduler is left as init set it.
    Animations::setEnabled(true);
}

void TestProgressHUD::bannerStaysItsTimeThenGoes()
{
    // Shown for 5.0 seconds on the key window. It slides in over 400 ms, stays until 400 + 4600
    // ms, then slides out over 400 ms.
    QPointer<InAppBanner> banner = InAppBanner::showBanner("Copy finished", "Film.mkv is ready", Image(), 5.0);
    QVERIFY(banner);
    QCOMPARE(InAppBanner::current(), banner.data());
    QCOMPARE(banner->parentWidget(), window_);
    QVERIFY(banner->geometry().bottom() < 0); // slides in from above
    scheduler_->advance(400);
    QVERIFY(banner->geometry().top() > 0);
    scheduler_->advance(4599);
    QVERIFY(banner->geometry().top() > 0);
    scheduler_->advance(1);
    // At 5000 ms total the banner stops being current, before its slide out ends.
    QVERIFY(!InAppBanner::current());
    scheduler_->advance(400);
    settle();
    QVERIFY(!banner);
}

void TestProgressHUD::bannerTapRunsItsClosureOnce()
{
    int taps = 0;
    bool inScope = false;
    QPointer<InAppBanner> banner = InAppBanner::showBanner("Reminder", "Tap to open", Image(), 5.0, [&] {
        ++taps;
        inScope = UserInitiatedScope::isActive();
    });
    scheduler_->advance(400);
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(20, 20));
    // The second tap is ignored; the closure runs once, inside a user-initiated scope.
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(taps, 1);
    QVERIFY(inScope);
    // The banner still times out after the tap, and its closure does not run again.
    scheduler_->advance(10000);
    settle();
    QVERIFY(!banner);
    QCOMPARE(taps, 1);
}

void TestProgressHUD::newerBannerReplacesTheOld()
{
    QPointer<InAppBanner> first = InAppBanner::showBanner("One", "", Image(), 5.0);
    // Showing a second banner makes it current at once. The first is deleted once deferred deletes
    // are settled.
    QPointer<InAppBanner> second = InAppBanner::showBanner("Two", "", Image(), 5.0);
    QCOMPARE(InAppBanner::current(), second.data());
    QCOMPARE(second->titleLabel()->text(), QString("Two"));
    settle();
    QVERIFY(!first);
    QVERIFY(second);
}

QTEST_MAIN(TestProgressHUD)
#include "tst_ProgressHUD.moc"
