/*
 * Sets up and tears down the player screen tests. prepare builds, once, the silent sound route,
 * the HLS clip and the loopback server; setUp makes a fresh data root, reset shared stores, a
 * group defaults entry, a recording host and presenter and a new screen per test, and tearDown
 * undoes them in reverse. show hands a recorded movie to the screen and runs it through an
 * appearing transition.
 */
#include "support/VlcPlayerScreenTest.h"

#include "fixtures/MediaMaker.h"
#include "foundation/QSGroupUserDefaults.h"
#include "platform/SettingsStore.h"
#include "support/SilentSound.h"

#include <QTest>

void VlcPlayerScreenTest::prepare()
{
    QVERIFY(dir_.isValid());
    QVERIFY(SilentSound::routeToNull(dir_.path()));
    QVERIFY(MediaMaker::makeHls(dir_.path(), QStringLiteral("long"), 12));
    // The growing playlist starts from the long clip's segments.
    QVERIFY(growing_.load(dir_.filePath(QStringLiteral("long.m3u8"))));
    // Six segments for the 12 s clip; another count means the clip was not made as the tests
    // expect.
    QCOMPARE(growing_.segmentCount(), 6);
    server_ = std::make_unique<FolderHttpServer>(dir_.path());
    QVERIFY(server_->isListening());
}

void VlcPlayerScreenTest::setUp()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    host_ = std::make_unique<RecordingPlayerHost>();
    alerts_ = std::make_unique<RecordingAlertPresenter>();
    screen_ = std::make_unique<VLCMovieViewController>();
    // Leaving the player takes it off screen, as the shell does.
    host_->onPop = [](Screen *screen) {
        screen->beginAppearanceTransition(false, true);
        screen->endAppearanceTransition();
    };
    screen_->view()->resize(320, 200);
}

void VlcPlayerScreenTest::tearDown()
{
    // A screen still shown first goes through a disappearing transition, as it would in use,
    // before it is destroyed.
    if (screen_ && screen_->isAppeared()) {
        screen_->beginAppearanceTransition(false, false);
        screen_->endAppearanceTransition();
    }
    screen_.reset();
    alerts_.reset();
    host_.reset();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void VlcPlayerScreenTest::show(const QUrl &url, double saved)
{
    movie_ = std::make_shared<RecordingPlayableMovie>(url, QStringLiteral("Clip"));
    movie_->saved = saved;
    screen_->setMovieToPlay(movie_);
    screen_->view()->show();
    screen_->beginAppearanceTransition(true, false);
    screen_->endAppearanceTransition();
}

void VlcPlayerScreenTest::writeGrowingPlaylist(int segments, bool complete)
{
    QVERIFY(growing_.write(dir_.filePath(QStringLiteral("growing.m3u8")), segments, complete));
}
