/*
 * Drives the player overlay, MovieControlView, through a ScriptedScreen whose adaptor records each
 * call it gets. The tests cover auto-hide timing, the position slider, buttons, keys, speed,
 * volume, brightness and the gesture map, under both mouse and touch input. init resets the shared
 * settings, group defaults, dimming layer and gesture map, then shows a 667×375 screen playing a
 * recorded movie titled "Film" and runs its appearance; cleanup tears the screen and host down
 * before resetting the shared state again. Tests step time with fixture_->scheduler.advance
 * instead of waiting in real time, and mouse drags with Shift or Ctrl take the place of two- and
 * three-finger swipes.
 */
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSStringQS.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "library/controller/WormholeManager.h"
#include "platform/SettingsStore.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieVCHelper.h"
#include "player/BaseMovieViewController.h"
#include "player/ScreenBrightness.h"
#include "player/SystemVolume.h"
#include "player/overlay/DimmingLayer.h"
#include "player/overlay/GestureMap.h"
#include "player/overlay/MovieControlView.h"
#include "support/RecordingPlayableMovie.h"
#include "support/RecordingPlayerHost.h"
#include "support/SyncedStoresFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointingDevice>
#include <QSlider>
#include <QStyleHints>
#include <QTest>
#include <cmath>

namespace {
// Adaptor made of plain fields in place of an engine. Tests set position, length, loaded, playing,
// status and the rest directly, and calls records play, pause, seek, skip, smart seek and done in
// order, so a test can compare the whole list at once. skip and smartSeekForwards return text, and
// the overlay may show that text as its message.
class ScriptedAdaptor final : public BaseMovieAdaptor
{
public:
    using BaseMovieAdaptor::BaseMovieAdaptor;
    double currentPlaybackTime() override { return position; }
    void setCurrentPlaybackTime(double seconds) override
    {
        // The seek entry formats the double with arg, and sliderHoldsUntilTheEngineMoves builds
        // the same string from the slider's value to match it.
        calls.append(QStringLiteral("seek %1").arg(seconds));
        position = seconds;
    }
    double duration() override { return length; }
    double playableDuration() override { return loaded; }
    void play() override
    {
        calls.append(QStringLiteral("play"));
        playing = true;
    }
    void pause() override
    {
        calls.append(QStringLiteral("pause"));
        playing = false;
    }
    bool isPlaying() override { return playing; }
    bool looping() override { return loop; }
    void toggleLoop() override { loop = !loop; }
    void setPlaybackRate(float r) override { rate = r; }
    float playbackRate() override { return rate; }
    QString skip(int seconds) override
    {
        calls.append(QStringLiteral("skip %1").arg(seconds));
        return QStringLiteral("skipped %1").arg(seconds);
    }
    QString smartSeekForwards(bool forwards) override
    {
        calls.append(forwards ? QStringLiteral("smart +") : QStringLiteral("smart -"));
        return QStringLiteral("smart");
    }
    void done() override { calls.append(QStringLiteral("done")); }
    bool isPlayingExternally() override { return external; }
    // Empty by default. autoHide's -1 rows leave it empty to stand for an engine that reports no
    // status.
    std::optional<int> playbackStatus() override { return status; }

    // Defaults: 100 s into a 1000 s movie with 400 s loaded, playing at rate 1. In milliseconds
    // these give the slider's 100000 value and 1000000 maximum.
    double position = 100;
    double length = 1000;
    double loaded = 400;
    bool playing = true;
    bool loop = false;
    bool external = false;
    float rate = 1.0f;
    std::optional<int> status;
    QStringList calls;
};

// Keeps the volume behind a pointer to the test's volume_, so a test can set and read the level
// the overlay sees directly.
class RecordingVolume final : public SystemVolume
{
public:
    explicit RecordingVolume(float *level) : level_(level) {}
    float volume() override { return *level_; }
    void setVolume(float v) override { *level_ = v; }

private:
    float *level_;
};

// Screen controller whose movie view is a plain widget and whose adaptor is a ScriptedAdaptor.
// made is a QPointer, so it turns null if that adaptor is deleted.
class ScriptedScreen final : public BaseMovieViewController
{
public:
    QWidget *movieView() override { return &picture; }
    BaseMovieAdaptor *getNewMovieAdaptor() override
    {
        // Each call makes a new adaptor, and made always points at the most recent one, which is
        // what adaptor() returns.
        made = new ScriptedAdaptor(this);
        return made;
    }
    // appear and disappear each run a full appearance transition without animation. Tests pair
    // them after changing the gesture map so that the overlay picks up the new map.
    void appear()
    {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    }
    void disappear()
    {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
    QWidget picture;
    QPointer<ScriptedAdaptor> made;

protected:
    void loadView() override
    {
        // The base view is loaded first, then the helper adds its custom controls; overlay() later
        // reaches the MovieControlView through that same helper.
        BaseMovieViewController::loadView();
        helper()->addCustomControls();
    }
};

// Builds a gesture map in the stored form: each gesture number becomes a string key and its action
// code the value, so {{1, 1}, {11, -4}} gives the keys "1" and "11".
QVariantMap mapOf(std::initializer_list<std::pair<int, qint64>> entries)
{
    QVariantMap map;
    for (const auto &[gesture, action] : entries)
        map.insert(QString::number(gesture), action);
    return map;
}
} // namespace

class TestMovieControlView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void autoHide_data();
    void autoHide();
    void drawerChangeRestartsTheCount();
    void sliderHoldsUntilTheEngineMoves();
    void durationZeroScalesToPositionAndLoaded();
    void negativeTimeShowsAsTheStart();
    void buttons();
    void pausingKeepsTheTitle();
    void hiddenBarsTakeNoClicks();
    void speedSteps_data();
    void speedSteps();
    void volume_data();
    void volume();
    void muteThenVolumeUpStartsFromSaved();
    void brightness();
    void defaultGestures_data();
    void defaultGestures();
    void touchSwipes_data();
    void touchSwipes();
    void tapFiresAtOnceWithoutDoubleTap();
    void doubleTapWithoutTapAction_data();
    void doubleTapWithoutTapAction();
    void swipeOnThePanelIsNoGesture();
    void emptyMapStillLeavesAndShows();
    void groupFlagWrittenOnlyWhenChanged();
    void screenshots();

private:
    // overlay() and adaptor() look up through screen_ on every call, so they follow whatever the
    // screen holds after a disappear and appear.
    MovieControlView *overlay() const { return screen_->helper()->controlView(); }
    ScriptedAdaptor *adaptor() const { return screen_->made; }
    QPoint middle() const { return overlay()->rect().center(); }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {});
    void touchDrag(int fingers, QPoint from, QPoint to);
    // Steps the scheduler 1 ms past the platform's double-click interval, so a single tap that is
    // still waiting for a possible double tap gets decided before the test checks.
    void waitDoubleClick() { fixture_->scheduler.advance(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1); }

    std::unique_ptr<SyncedStoresFixture> fixture_;
    std::unique_ptr<RecordingPlayerHost> host_;
    std::unique_ptr<ScriptedScreen> screen_;
    // The level RecordingVolume reads and writes; init sets it back to 0.5 before each test.
    float volume_ = 0.5f;
    // Ours to delete: the device outlives no test object, so no leak is reported at exit.
    std::unique_ptr<QPointingDevice> touch_;
};

void TestMovieControlView::init()
{
    fixture_ = std::make_unique<SyncedStoresFixture>();
    // The shared singletons are reset before the screen is built, so each test starts from the
    // default settings and the default gesture map.
    SettingsStore::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    DimmingLayer::resetForTesting();
    GestureMap::resetGestures();
    host_ = std::make_unique<RecordingPlayerHost>();
    screen_ = std::make_unique<ScriptedScreen>();
    screen_->view()->resize(667, 375);
    // The title "Film" is the message the overlay falls back to, and many tests compare against
    // it.
    screen_->setMovieToPlay(std::make_shared<RecordingPlayableMovie>(QUrl(QStringLiteral("http://127.0.0.1/a.m3u8")), "Film"));
    volume_ = 0.5f;
    overlay()->setSystemVolume(std::make_unique<RecordingVolume>(&volume_));
    screen_->view()->show();
    // Tests check isVisible and click through the real window, both of which need the window shown
    // and exposed before appear.
    QVERIFY(QTest::qWaitForWindowExposed(screen_->view()));
    screen_->appear();
    // init runs before every test, so the touch device is made only on the first run and then
    // reused.
    if (!touch_)
        touch_.reset(QTest::createTouchDevice());
}

void TestMovieControlView::cleanup()
{
    // The screen goes first, then the host, then the shared resets, with the fixture last.
    screen_.reset();
    host_.reset();
    WormholeManager::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    QSCloudDefaults::resetForTesting();
    fixture_.reset();
}

void TestMovieControlView::drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
{
    // Press, a move to the midpoint, then release, so the overlay sees motion rather than a click.
    // The modifiers are passed only with the press and the release.
    QTest::mousePress(overlay(), Qt::LeftButton, modifiers, from);
    QTest::mouseMove(overlay(), (from + to) / 2);
    QTest::mouseRelease(overlay(), Qt::LeftButton, modifiers, to);
}

void TestMovieControlView::touchDrag(int fingers, QPoint from, QPoint to)
{
    // Finger i lies 20·i px below the first, so the fingers stay distinct points that move in
    // parallel. All fingers press, then all move to the midpoint, then all release, each stage as
    // one committed touch event.
    auto press = QTest::touchEvent(overlay(), touch_.get());
    for (int i = 0; i < fingers; ++i)
        press.press(i, from + QPoint(0, 20 * i));
    press.commit();
    auto move = QTest::touchEvent(overlay(), touch_.get());
    for (int i = 0; i < fingers; ++i)
        move.move(i, (from + to) / 2 + QPoint(0, 20 * i));
    move.commit();
    auto release = QTest::touchEvent(overlay(), touch_.get());
    for (int i = 0; i < fingers; ++i)
        release.release(i, to + QPoint(0, 20 * i));
    release.commit();
}

// The 5 s rule: never while dragging, while the engine loads (0-3), with a drawer open or while
// the picture is on another screen.
void TestMovieControlView::autoHide_data()
{
    QTest::addColumn<int>("status"); // -1: the engine does not answer (libvlc)
    QTest::addColumn<bool>("drawerOpen");
    QTest::addColumn<bool>("external");
    QTest::addColumn<bool>("hides");
    // At 4900 ms every row must still show the controls; at 5100 ms the hides column decides.
    // Statuses 0 to 3, an open drawer and an external screen each keep the controls shown.
    QTest::newRow("libvlc, no status") << -1 << false << false << true;
    QTest::newRow("nothing yet") << 0 << false << false << false;
    QTest::newRow("loading") << 1 << false << false << false;
    QTest::newRow("slow start") << 2 << false << false << false;
    QTest::newRow("stalled") << 3 << false << false << false;
    QTest::newRow("playing") << 4 << false << false << true;
    QTest::newRow("ended") << 5 << false << false << true;
    QTest::newRow("drawer open") << 4 << true << false << false;
    QTest::newRow("on a TV") << -1 << false << true << false;
}

void TestMovieControlView::autoHide()
{
    QFETCH(int, status);
    QFETCH(bool, drawerOpen);
    QFETCH(bool, external);
    QFETCH(bool, hides);
    // For -1 the status field is left empty, so the libvlc row tests an engine that gives no
    // answer rather than a status of -1.
    if (status >= 0)
        adaptor()->status = status;
    host_->drawerOpen = drawerOpen;
    adaptor()->external = external;
    // 4900 ms and then 200 ms more lands 100 ms on either side of the 5 s hide time.
    fixture_->scheduler.advance(4900);
    QVERIFY(overlay()->controlsShown());
    fixture_->scheduler.advance(200);
    QCOMPARE(overlay()->controlsShown(), !hides);
    // Hiding also hides the status bar, and the navBar and controlView panel go together with it.
    QCOMPARE(screen_->helper()->prefersStatusBarHidden(), hides);
    QCOMPARE(overlay()->findChild<QWidget *>(QStringLiteral("navBar"))->isVisible(), !hides);
    QCOMPARE(overlay()->findChild<QWidget *>(QStringLiteral("controlView"))->isVisible(), !hides);
    // What kept the controls shown still does 30 s later.
    fixture_->scheduler.advance(30000);
    QCOMPARE(overlay()->controlsShown(), !hides);
}

void TestMovieControlView::drawerChangeRestartsTheCount()
{
    // The notification comes at 4 s. Had it not restarted the count, the controls would hide at 5
    // s; instead they are still shown at 8 s and hidden by 9.1 s, 5.1 s after it.
    fixture_->scheduler.advance(4000);
    NSNotificationCenterQS::postNotificationName(MovieControlView::DrawersChangedNotification, nullptr);
    fixture_->scheduler.advance(4000);
    QVERIFY(overlay()->controlsShown());
    fixture_->scheduler.advance(1100);
    QVERIFY(!overlay()->controlsShown());
}

// Dragging from 100 s to 600 s holds the thumb at 600 s until the engine is more than 3 s from 100 s.
void TestMovieControlView::sliderHoldsUntilTheEngineMoves()
{
    auto *slider = overlay()->findChild<QSlider *>(QStringLiteral("positionSlider"));
    fixture_->scheduler.advance(500);
    // The slider counts in milliseconds, so 1000 s gives a maximum of 1000000 and 100 s a value of
    // 100000.
    QCOMPARE(slider->maximum(), 1000000);
    QCOMPARE(slider->value(), 100000);
    const QRect groove = slider->rect();
    // Press, hold past the hide time, then let go at 60 % of the track.
    const QPoint at(groove.left() + groove.width() * 6 / 10, groove.center().y());
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    QVERIFY(slider->isSliderDown());
    // The slider is held 6 s, past the 5 s hide time, and the controls stay shown while it is
    // down.
    fixture_->scheduler.advance(6000);
    QVERIFY(overlay()->controlsShown());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    const double target = slider->value() / 1000.0;
    QVERIFY2(std::abs(target - 600) < 20, qPrintable(QString::number(target)));
    // The seek and the elapsed text both use the released value at once, before the engine reports
    // any new position.
    QCOMPARE(adaptor()->calls.last(), QStringLiteral("seek %1").arg(target));
    QCOMPARE(overlay()->elapsedText(), NSStringQS::timeStringFromSecs(qint64(target)));
    // The engine has not moved yet: the thumb stays.
    adaptor()->position = 102.5;
    fixture_->scheduler.advance(500);
    QCOMPARE(slider->value(), int(target * 1000));
    adaptor()->position = 97.5;
    fixture_->scheduler.advance(500);
    QCOMPARE(slider->value(), int(target * 1000));
    adaptor()->position = 596;
    fixture_->scheduler.advance(500);
    QCOMPARE(slider->value(), 596000);
    QCOMPARE(overlay()->elapsedText(), QStringLiteral("09:56"));
}

void TestMovieControlView::durationZeroScalesToPositionAndLoaded()
{
    auto *slider = overlay()->findChild<QSlider *>(QStringLiteral("positionSlider"));
    // With no duration, the slider's range is the loaded 130.4 s, 130400 ms. The length text reads
    // -01:00: 130.4 − 70 = 60.4 s left, shown in whole seconds.
    adaptor()->length = 0;
    adaptor()->loaded = 130.4;
    adaptor()->position = 70;
    fixture_->scheduler.advance(500);
    QCOMPARE(slider->maximum(), 130400);
    QCOMPARE(slider->value(), 70000);
    QCOMPARE(overlay()->elapsedText(), QStringLiteral("01:10"));
    QCOMPARE(overlay()->lengthText(), QStringLiteral("-01:00"));
}

// An engine that answers a negative time (one it does not know) shows the start, not "-00:01".
void TestMovieControlView::negativeTimeShowsAsTheStart()
{
    // With length and loaded both 0, the remaining time is 0 too and shows as "-00:00".
    adaptor()->length = 0;
    adaptor()->loaded = 0;
    adaptor()->position = -1;
    fixture_->scheduler.advance(500);
    QCOMPARE(overlay()->elapsedText(), QStringLiteral("00:00"));
    QCOMPARE(overlay()->lengthText(), QStringLiteral("-00:00"));
}

void TestMovieControlView::buttons()
{
    // Buttons are found by object name, which is an image file name. The image they currently show
    // is a separate "image" property that changes with state, so the play/pause button keeps the
    // name PlayControl.png while it shows PauseControl.png.
    auto button = [this](const char *name) { return overlay()->findChild<QAbstractButton *>(QLatin1String(name)); };
    QAbstractButton *playPause = button("PlayControl.png");
    fixture_->scheduler.advance(500);
    // The adaptor starts out playing, so after one refresh the button shows pause.
    QCOMPARE(playPause->property("image").toString(), QStringLiteral("PauseControl.png"));
    QTest::mouseClick(playPause, Qt::LeftButton);
    QCOMPARE(playPause->property("image").toString(), QStringLiteral("PlayControl.png"));
    QTest::mouseClick(playPause, Qt::LeftButton);
    QTest::mouseClick(button("Previous.png"), Qt::LeftButton);
    QTest::mouseClick(button("Next.png"), Qt::LeftButton);
    // Previous and Next skip 30 s back and forward.
    QCOMPARE(adaptor()->calls, (QStringList{"pause", "play", "skip -30", "skip 30"}));
    // The buttons' skips show no message.
    QCOMPARE(overlay()->message(), QStringLiteral("Film"));
    QAbstractButton *repeat = button("Loop.png");
    QCOMPARE(repeat->property("image").toString(), QStringLiteral("LoopDisabled.png"));
    QTest::mouseClick(repeat, Qt::LeftButton);
    QVERIFY(adaptor()->loop);
    QCOMPARE(repeat->property("image").toString(), QStringLiteral("Loop.png"));
    // Each volume button click steps the level by 0.01: 0.5 goes up to 0.51, then down twice to
    // 0.49.
    QTest::mouseClick(button("VolMore.png"), Qt::LeftButton);
    QCOMPARE(volume_, 0.51f);
    QTest::mouseClick(button("VolLess.png"), Qt::LeftButton);
    QTest::mouseClick(button("VolLess.png"), Qt::LeftButton);
    QCOMPARE(volume_, 0.49f);
    // The gears button pauses first, then host_ records a single request to show the settings.
    QTest::mouseClick(button("912-gears.png"), Qt::LeftButton);
    QCOMPARE(adaptor()->calls.last(), QStringLiteral("pause"));
    QCOMPARE(host_->settingsShown.size(), 1);
    QTest::mouseClick(button("DoneButton.png"), Qt::LeftButton);
    QCOMPARE(adaptor()->calls.last(), QStringLiteral("done"));
    // No AirPlay on the desktop.
    QVERIFY(!button("Airplay.png")->isVisible());
}

void TestMovieControlView::pausingKeepsTheTitle()
{
    // The right arrow skips with a message. The space bar's pause then brings the title back at
    // once, and the title is still there after the message time has passed.
    QTest::keyClick(overlay(), Qt::Key_Right);
    QCOMPARE(overlay()->message(), QStringLiteral("skipped 30"));
    QTest::keyClick(overlay(), Qt::Key_Space);
    QCOMPARE(adaptor()->calls.last(), QStringLiteral("pause"));
    QCOMPARE(overlay()->message(), QStringLiteral("Film"));
    fixture_->scheduler.advance(MovieControlView::MessageDurationMs + 100);
    QCOMPARE(overlay()->message(), QStringLiteral("Film"));
}

void TestMovieControlView::hiddenBarsTakeNoClicks()
{
    GestureMap::setAction(0, GestureMap::DoubleTap); // the tap then fires at once
    // disappear and appear make the changed map take effect, so the tap no longer waits for a
    // second one.
    screen_->disappear();
    screen_->appear();
    auto *playPause = overlay()->findChild<QAbstractButton *>(QStringLiteral("PlayControl.png"));
    // Through the window, as a real click: it lands on whatever is under it.
    QWidget *window = overlay()->window();
    const QPoint where = playPause->mapTo(window, playPause->rect().center());
    // 5.1 s lets the controls hide before the click.
    fixture_->scheduler.advance(5100);
    QVERIFY(!overlay()->controlsShown());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, where);
    // The click was a tap on the picture: it showed the controls and did not pause.
    QVERIFY(overlay()->controlsShown());
    QVERIFY(!adaptor()->calls.contains(QStringLiteral("pause")));
    // Shown, the same click is the button's.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, where);
    // calls holds only this single pause, so the first click reached no button.
    QCOMPARE(adaptor()->calls, QStringList{"pause"});
    QVERIFY(overlay()->controlsShown());
}

void TestMovieControlView::speedSteps_data()
{
    QTest::addColumn<bool>("canGoFaster");
    QTest::addColumn<float>("rate");
    QTest::addColumn<bool>("faster");
    QTest::addColumn<float>("expected"); // 0: unchanged, no message
    QTest::addColumn<QString>("message");
    // Rows with canGoFaster false cap the speed at 1: a step faster from 1 is refused, and 1.5,
    // above the list, does not step down either. A rate between steps counts as the step it is
    // close to: 0.9 steps to 1.25 or 0.75 as 1.0 would, and 0.7499 faster gives 1.0 as 0.75 would.
    QTest::newRow("1 faster") << true << 1.0f << true << 1.25f << "Speed set to 125%";
    QTest::newRow("1 slower") << true << 1.0f << false << 0.75f << "Speed set to 75%";
    QTest::newRow("2 faster: top") << true << 2.0f << true << 0.0f << "";
    QTest::newRow("0.01 slower: bottom") << true << 0.01f << false << 0.0f << "";
    QTest::newRow("0.05 slower rounds to 1%") << true << 0.05f << false << 0.01f << "Speed set to 1%";
    QTest::newRow("0.9 faster") << true << 0.9f << true << 1.25f << "Speed set to 125%";
    QTest::newRow("0.9 slower") << true << 0.9f << false << 0.75f << "Speed set to 75%";
    QTest::newRow("engine's 0.7499 faster") << true << 0.7499f << true << 1.0f << "Speed set to 100%";
    QTest::newRow("engine's 0.2501 slower") << true << 0.2501f << false << 0.10f << "Speed set to 10%";
    QTest::newRow("1 faster, normal top") << false << 1.0f << true << 0.0f << "";
    QTest::newRow("above the list") << false << 1.5f << false << 0.0f << "";
}

// Two-finger swipes up and down (Shift-drag) are faster and slower in the default map.
void TestMovieControlView::speedSteps()
{
    QFETCH(bool, canGoFaster);
    QFETCH(float, rate);
    QFETCH(bool, faster);
    QFETCH(float, expected);
    QFETCH(QString, message);
    overlay()->setCanGoFaster(canGoFaster);
    adaptor()->rate = rate;
    const QPoint from = middle();
    // An 80 px Shift-drag upward is faster and downward is slower.
    drag(from, from + QPoint(0, faster ? -80 : 80), Qt::ShiftModifier);
    // expected 0 means the rate is left unchanged, so it must still be the starting rate and the
    // message must be the title.
    QCOMPARE(adaptor()->rate, expected == 0 ? rate : expected);
    QCOMPARE(overlay()->message(), message.isEmpty() ? QStringLiteral("Film") : message);
}

void TestMovieControlView::volume_data()
{
    QTest::addColumn<int>("key"); // 0: a swipe down, 1: a swipe up, 2: one wheel notch up
    QTest::addColumn<float>("start");
    QTest::addColumn<float>("expected");
    QTest::addColumn<QString>("message");
    // Keys and the wheel step by 5 % and swipes by 10 %. The level stops at 0 and 1, but the
    // message still names the full step, as the rows at 0.02 and 0.95 show.
    QTest::newRow("up key") << int(Qt::Key_Up) << 0.5f << 0.55f << "Volume +5%";
    QTest::newRow("down key") << int(Qt::Key_Down) << 0.5f << 0.45f << "Volume -5%";
    QTest::newRow("down key at 0.02") << int(Qt::Key_Down) << 0.02f << 0.0f << "Volume -5%";
    QTest::newRow("swipe up at 0.95") << 1 << 0.95f << 1.0f << "Volume +10%";
    QTest::newRow("swipe down") << 0 << 0.5f << 0.4f << "Volume -10%";
    QTest::newRow("wheel") << 2 << 0.5f << 0.55f << "Volume +5%";
    QTest::newRow("mute") << int(Qt::Key_M) << 0.5f << 0.0f << "Mute / unmute";
}

void TestMovieControlView::volume()
{
    QFETCH(int, key);
    QFETCH(float, start);
    QFETCH(float, expected);
    QFETCH(QString, message);
    volume_ = start;
    const QPoint from = middle();
    if (key == 0 || key == 1) {
        drag(from, from + QPoint(0, key == 1 ? -80 : 80));
    } else if (key == 2) {
        // One notch is an angle delta of 120 upward, sent straight to the overlay.
        QWheelEvent wheel(from, overlay()->mapToGlobal(from), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(overlay(), &wheel);
    } else {
        QTest::keyClick(overlay(), Qt::Key(key));
    }
    QVERIFY2(std::abs(volume_ - expected) < 1e-5, qPrintable(QString::number(volume_)));
    QCOMPARE(overlay()->message(), message);
    // The volume slider shows the level in whole percent, so 0.55 reads 55.
    QCOMPARE(overlay()->findChild<QSlider *>(QStringLiteral("myVolumeView"))->value(), int(std::lround(expected * 100)));
}

void TestMovieControlView::muteThenVolumeUpStartsFromSaved()
{
    // Mute saves 0.6 and sets the level to 0. VolMore then starts from the saved 0.6 rather than
    // from 0, giving 0.61, and unmutes. A mute followed by an unmute afterwards comes back to
    // 0.61.
    volume_ = 0.6f;
    QTest::keyClick(overlay(), Qt::Key_M);
    QCOMPARE(volume_, 0.0f);
    QVERIFY(overlay()->isMuted());
    QTest::mouseClick(overlay()->findChild<QAbstractButton *>(QStringLiteral("VolMore.png")), Qt::LeftButton);
    QVERIFY(std::abs(volume_ - 0.61f) < 1e-5);
    QVERIFY(!overlay()->isMuted());
    QTest::keyClick(overlay(), Qt::Key_M);
    QTest::keyClick(overlay(), Qt::Key_M);
    QVERIFY(std::abs(volume_ - 0.61f) < 1e-5);
}

// Three-finger swipes down and up (Ctrl-drag) dim and brighten the picture.
void TestMovieControlView::brightness()
{
    const QPoint from = middle();
    // Each Ctrl-drag down dims by 10 %. Thirteen drags in all would pass below 0, and the level
    // stops at 0 %.
    drag(from, from + QPoint(0, 80), Qt::ControlModifier);
    QCOMPARE(overlay()->message(), QStringLiteral("Brightness set to 90%"));
    for (int i = 0; i < 12; ++i)
        drag(from, from + QPoint(0, 80), Qt::ControlModifier);
    QCOMPARE(overlay()->message(), QStringLiteral("Brightness set to 0%"));
    QCOMPARE(overlay()->screenBrightness().brightness(), 0.0);
    drag(from, from + QPoint(0, -80), Qt::ControlModifier);
    // 0 + 0.1 in floating point is not quite 0.1: rounded, it still reads 10 %.
    QCOMPARE(overlay()->message(), QStringLiteral("Brightness set to 10%"));
    // The dimming layer darkens what lies under the overlay.
    QImage shot(overlay()->size(), QImage::Format_ARGB32);
    // Rendered over white at 10 % brightness, the middle pixel must come out dark, with a grey
    // value below 100.
    shot.fill(Qt::white);
    overlay()->render(&shot, {}, {}, QWidget::DrawChildren);
    QVERIFY(qGray(shot.pixel(middle())) < 100);
}

// Each gesture of the default map through its mouse equivalent.
void TestMovieControlView::defaultGestures_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("call");
    QTest::newRow("swipe left: smart seek back") << "drag left" << "smart -";
    QTest::newRow("swipe right: smart seek forward") << "drag right" << "smart +";
    QTest::newRow("2 finger left: -5 min") << "shift left" << "skip -300";
    QTest::newRow("2 finger right: +5 min") << "shift right" << "skip 300";
    QTest::newRow("3 finger left: go to start") << "ctrl left" << "seek 0";
    QTest::newRow("3 finger right: nothing") << "ctrl right" << "";
    QTest::newRow("double click: play/pause") << "double click" << "pause";
    QTest::newRow("middle click: nothing") << "middle" << "";
    QTest::newRow("right click: nothing") << "right" << "";
}

void TestMovieControlView::defaultGestures()
{
    QFETCH(QString, gesture);
    QFETCH(QString, call);
    const QPoint from = middle();
    const QPoint left = from - QPoint(100, 0);
    const QPoint right = from + QPoint(100, 0);
    // 100 px drags: plain, Shift and Ctrl stand for one-, two- and three-finger swipes. Each row
    // expects at most one adaptor call.
    if (gesture == QLatin1String("drag left"))
        drag(from, left);
    else if (gesture == QLatin1String("drag right"))
        drag(from, right);
    else if (gesture == QLatin1String("shift left"))
        drag(from, left, Qt::ShiftModifier);
    else if (gesture == QLatin1String("shift right"))
        drag(from, right, Qt::ShiftModifier);
    else if (gesture == QLatin1String("ctrl left"))
        drag(from, left, Qt::ControlModifier);
    else if (gesture == QLatin1String("ctrl right"))
        drag(from, right, Qt::ControlModifier);
    else if (gesture == QLatin1String("double click")) {
        // What a window hands a widget for a double click: press, release, double click, release.
        QTest::mouseClick(overlay(), Qt::LeftButton, {}, from);
        QTest::mouseDClick(overlay(), Qt::LeftButton, {}, from);
        QTest::mouseRelease(overlay(), Qt::LeftButton, {}, from);
    }
    else if (gesture == QLatin1String("middle"))
        QTest::mouseClick(overlay(), Qt::MiddleButton, {}, from);
    else if (gesture == QLatin1String("right"))
        QTest::mouseClick(overlay(), Qt::RightButton, {}, from);
    // Waiting out the double-click interval lets any pending tap fire; a tap that fired would show
    // up as hidden controls in the check below.
    waitDoubleClick();
    QCOMPARE(adaptor()->calls, call.isEmpty() ? QStringList() : QStringList{call});
    // A double click is never also a tap: the controls did not toggle.
    QVERIFY(overlay()->controlsShown());
}

void TestMovieControlView::touchSwipes_data()
{
    QTest::addColumn<int>("fingers");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QString>("call");
    // 120 px touch swipes match the mouse gestures, while a 20 px one is too short to count and
    // does nothing.
    QTest::newRow("1 finger left") << 1 << QPoint(-120, 0) << "smart -";
    QTest::newRow("2 fingers right") << 2 << QPoint(120, 0) << "skip 300";
    QTest::newRow("3 fingers left") << 3 << QPoint(-120, 0) << "seek 0";
    QTest::newRow("too short") << 1 << QPoint(-20, 0) << "";
}

void TestMovieControlView::touchSwipes()
{
    QFETCH(int, fingers);
    QFETCH(QPoint, move);
    QFETCH(QString, call);
    // Raised 20 px so that the extra fingers, 20 px apart below it, stay near the middle.
    const QPoint from = middle() - QPoint(0, 20);
    touchDrag(fingers, from, from + move);
    QCOMPARE(adaptor()->calls, call.isEmpty() ? QStringList() : QStringList{call});
}

void TestMovieControlView::tapFiresAtOnceWithoutDoubleTap()
{
    // With a double tap configured the tap waits for it...
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, middle());
    // Right after the click the controls are still shown; only once the double-click interval has
    // passed does the tap hide them.
    QVERIFY(overlay()->controlsShown());
    waitDoubleClick();
    QVERIFY(!overlay()->controlsShown());
    // ...and without one it does not.
    GestureMap::setAction(1, GestureMap::DoubleTap);
    screen_->disappear();
    screen_->appear();
    // Appearing again shows the controls, so the next tap hides them at once.
    QVERIFY(overlay()->controlsShown());
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, middle());
    QVERIFY(!overlay()->controlsShown());
    // A single touch tap counts the same.
    auto press = QTest::touchEvent(overlay(), touch_.get());
    // A press and release at one point with no move is a tap, and it shows the hidden controls
    // again.
    press.press(0, middle()).commit();
    auto release = QTest::touchEvent(overlay(), touch_.get());
    release.release(0, middle()).commit();
    QVERIFY(overlay()->controlsShown());
}

// The map the gesture screen makes when the tap is set to "Do nothing": only the double tap shows
// and hides the controls, and it still does once they have hidden.
void TestMovieControlView::doubleTapWithoutTapAction_data()
{
    QTest::addColumn<bool>("touch");
    QTest::newRow("double click") << false;
    QTest::newRow("two touch taps") << true;
}

void TestMovieControlView::doubleTapWithoutTapAction()
{
    QFETCH(bool, touch);
    // The tap is set to action 1 and the double tap to action 2, written to the cloud defaults
    // under the gesture key; disappear and appear then pick them up.
    QSCloudDefaults::setObject(mapOf({{GestureMap::Tap, 1}, {GestureMap::DoubleTap, 2}}),
                               QString::fromLatin1(GestureMap::kGestureActionsKey));
    screen_->disappear();
    screen_->appear();
    const auto doubleTap = [this, touch] {
        if (touch) {
            // Two touch press-and-release pairs with no wait between them form the double tap.
            for (int i = 0; i < 2; ++i) {
                QTest::touchEvent(overlay(), touch_.get()).press(0, middle()).commit();
                QTest::touchEvent(overlay(), touch_.get()).release(0, middle()).commit();
            }
        } else {
            // What a window hands a widget for a double click: press, release, double click, release.
            QTest::mouseClick(overlay(), Qt::LeftButton, {}, middle());
            QTest::mouseDClick(overlay(), Qt::LeftButton, {}, middle());
            QTest::mouseRelease(overlay(), Qt::LeftButton, {}, middle());
        }
        waitDoubleClick();
    };
    fixture_->scheduler.advance(5100);
    QVERIFY(!overlay()->controlsShown());
    // A single click does nothing.
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, middle());
    waitDoubleClick();
    QVERIFY(!overlay()->controlsShown());
    doubleTap();
    QVERIFY(overlay()->controlsShown());
    // A second double tap hides the controls again, and neither toggle reaches the adaptor.
    doubleTap();
    QVERIFY(!overlay()->controlsShown());
    QVERIFY(adaptor()->calls.isEmpty());
}

void TestMovieControlView::swipeOnThePanelIsNoGesture()
{
    auto *panel = overlay()->findChild<QWidget *>(QStringLiteral("controlView"));
    // A point 5 px inside the panel's left edge. A drag that starts there belongs to the panel,
    // while the same drag from the middle is a smart seek.
    const QPoint onPanel(panel->geometry().left() + 5, panel->geometry().center().y());
    drag(onPanel, onPanel + QPoint(150, 0));
    QVERIFY(adaptor()->calls.isEmpty());
    drag(middle(), middle() + QPoint(150, 0));
    QCOMPARE(adaptor()->calls, QStringList{"smart +"});
    // Hidden, the same place is picture.
    fixture_->scheduler.advance(5100);
    // After 5.1 s the panel is hidden, so the same drag now counts as a swipe on the picture.
    drag(onPanel, onPanel + QPoint(150, 0));
    QCOMPARE(adaptor()->calls, (QStringList{"smart +", "smart +"}));
}

void TestMovieControlView::emptyMapStillLeavesAndShows()
{
    // An empty map leaves no gesture actions, yet a click still shows the hidden controls and
    // Escape still leaves with done.
    QSCloudDefaults::setObject(QVariantMap(), QString::fromLatin1(GestureMap::kGestureActionsKey));
    screen_->disappear();
    screen_->appear();
    QCOMPARE(overlay()->gestureActionCount(), 0);
    fixture_->scheduler.advance(5100);
    QVERIFY(!overlay()->controlsShown());
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, middle());
    QVERIFY(overlay()->controlsShown());
    QTest::keyClick(overlay(), Qt::Key_Escape);
    QCOMPARE(adaptor()->calls, QStringList{"done"});
    // Broken entries: "Do nothing", a text and a negative code (which makes a gesture with no effect).
    QSCloudDefaults::setObject(mapOf({{1, 1}, {11, -4}}), QString::fromLatin1(GestureMap::kGestureActionsKey));
    screen_->disappear();
    screen_->appear();
    // Of the two stored entries, exactly one counts as an action, and with it a click still shows
    // the controls.
    QCOMPARE(overlay()->gestureActionCount(), 1);
    fixture_->scheduler.advance(5100);
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, middle());
    QVERIFY(overlay()->controlsShown());
}

void TestMovieControlView::groupFlagWrittenOnlyWhenChanged()
{
    SettingsStore *group = QSGroupUserDefaults::standardUserDefaults();
    fixture_->scheduler.advance(500);
    // After one refresh the playing flag is true in the group defaults and written to disk. Five
    // more seconds of unchanged playback must not rewrite the file, as its unchanged modification
    // time shows.
    QVERIFY(group->boolForKey(BaseMovieVCHelper::CurrentMovieIsPlayingKey));
    QVERIFY(group->synchronize());
    const QString file = group->filePath();
    const QDateTime written = QFileInfo(file).lastModified();
    QVERIFY(written.isValid());
    fixture_->scheduler.advance(5000);
    QVERIFY(group->synchronize());
    QCOMPARE(QFileInfo(file).lastModified(), written);
    // Stopping playback flips the flag to false at the next refresh.
    adaptor()->playing = false;
    fixture_->scheduler.advance(500);
    QVERIFY(!group->boolForKey(BaseMovieVCHelper::CurrentMovieIsPlayingKey));
}

void TestMovieControlView::screenshots()
{
    // <build folder>/screenshots, the build folder being where CMake's cache lies.
    QDir build(QCoreApplication::applicationDirPath());
    // The loop climbs from the executable's folder until it finds CMakeCache.txt or cdUp fails at
    // the root, in which case the folder is made under the root. The condition does all the work,
    // so the body is empty.
    while (!build.exists(QStringLiteral("CMakeCache.txt")) && build.cdUp()) {
    }
    const QString folder = build.filePath(QStringLiteral("screenshots"));
    QVERIFY(QDir().mkpath(folder));
    const std::pair<const char *, QSize> sizes[] = {{"phone", QSize(667, 375)}, {"tablet", QSize(1024, 768)}};
    // A picture under the overlay, as a movie would be.
    screen_->picture.setAutoFillBackground(true);
    QPalette palette;
    QLinearGradient gradient(0, 0, 1024, 768);
    gradient.setColorAt(0, QColor(40, 90, 140));
    gradient.setColorAt(1, QColor(160, 110, 50));
    palette.setBrush(QPalette::Window, gradient);
    screen_->picture.setPalette(palette);
    for (const auto &[name, size] : sizes) {
        screen_->view()->resize(size);
        // Lets the layout catch up with the resize before the refresh and the grab.
        QCoreApplication::processEvents(); // the relayout the resize asks for
        fixture_->scheduler.advance(500);
        const QImage shown = screen_->view()->grab().toImage();
        QVERIFY(shown.save(folder + QStringLiteral("/MovieControlView-%1.png").arg(QLatin1String(name))));
        // Nothing of the bars may leave the window.
        for (const char *part : {"navBar", "controlView"}) {
            QWidget *w = overlay()->findChild<QWidget *>(QLatin1String(part));
            // Each bar's rectangle, mapped into overlay coordinates, must lie wholly inside the
            // overlay at both sizes.
            QVERIFY(overlay()->rect().contains(QRect(w->mapTo(overlay(), QPoint()), w->size())));
        }
    }
    // With the controls hidden, a skip's message shows in the centre; this grab records that state
    // at tablet size, the last size set.
    fixture_->scheduler.advance(5100);
    QTest::keyClick(overlay(), Qt::Key_Right);
    QVERIFY(overlay()->isCentreMessageVisible());
    QVERIFY(screen_->view()->grab().toImage().save(folder + QStringLiteral("/MovieControlView-hidden-message-tablet.png")));
}

QTEST_MAIN(TestMovieControlView)
#include "tst_MovieControlView.moc"
