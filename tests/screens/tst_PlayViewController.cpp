/*
 * Drives the shared play screen through its own widgets and checks what a person would see. Before
 * each test, init builds fresh fakes for the data root, clock, scheduler, alerts and movie
 * screens, and installs a saved Remote as the factory's current one. Each test opens a file with
 * openFile, then feeds helper replies either by calling the Remote directly or by posting
 * VideoQueuedNotification. It then checks labels, tab badges, picker wheels, stored defaults,
 * alerts and recorded player shows. Polling advances only when the test calls
 * FakeScheduler::advance, and several tests also write phone and tablet screenshots.
 */
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/InsetLabel.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Params.h"
#include "helperlink/Remote.h"
#include "library/controller/LibraryFactories.h"
#include "library/movies/BrowseItem.h"
#include "library/movies/RemoteMovie.h"
#include "platform/DeviceProfile.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "screens/style/ReelcastIcons.h"
#include "screens/style/UIViewReelcastStyling.h"
#include "screens/CancellableProgressHUD.h"
#include "screens/PlayViewController.h"
#include "screens/VidPickerView.h"
#include "support/RecordingMovieDownloads.h"
#include "support/FakeScheduler.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingMovieScreens.h"
#include "support/Contrast.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/WholeOnScreen.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// QTest runs the private slots in the order they are declared here, and each _data slot supplies
// rows to the test of the same name without the suffix.
class TestPlayViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void lengthLabelShowsWholeMinutes_data();
    void lengthLabelShowsWholeMinutes();
    void tracksGiveChoicesAndBadges();
    void tabsStoreOnlyThePresetFamily();
    void storedModeAboveOneOpensAdvanced();
    void pollStartsOnceEnoughIsConverted_data();
    void pollStartsOnceEnoughIsConverted();
    void cancelledWaitIgnoresALateReply();
    void startingMovieTakesTheQueueAlertAway();
    void helperRefusalShowsItsText();
    void copyToStartsACopyOnceTheJobIsReady();
    void picturesShowOnTheBlueButtons();
    void copyToNamesTheKindOfMachine();
    void wheelsMarkTheChoiceAndShowEveryTextWhole_data();
    void wheelsMarkTheChoiceAndShowEveryTextWhole();
    void headingsStandWholeOverTheirWheels_data();
    void headingsStandWholeOverTheirWheels();
    void screenshots();

private:
    // Every test that looks at the screen goes through this helper, at phone size unless a size is
    // given.
    void openFile(const QString &name, const QSize &size = ScreenshotWriter::Phone);
    // Delivers a movie-info reply for the file now open, with the given number of audio and
    // subtitle tracks.
    void giveInfo(double duration, int audioTracks, int subtitleTracks);
    void clickTab(int tag);
    // Reads play_->queuedId() when it is called, so a test builds the job only after the Watch
    // click has queued a request.
    QVariantMap job(const QString &status) const;

    // These fakes are created fresh in init and deleted in cleanup, so no test sees another test's
    // recordings.
    TempDataRoot *root_ = nullptr;
    FakeClock *clock_ = nullptr;
    FakeScheduler *scheduler_ = nullptr;
    RecordingAlertPresenter *alerts_ = nullptr;
    RecordingMovieScreens *screens_ = nullptr;
    // Shared with CentralAccessFactory, which keeps its own reference until cleanup resets the
    // factory.
    std::shared_ptr<Remote> remote_;
    // Points at PlayViewController::sharedInstance and is not owned; cleanup clears it after
    // resetting the shared controller.
    PlayViewController *play_ = nullptr;
};

// Runs once for the whole run; the styling, icons and disabled animations stay in place for every
// test in this file.
void TestPlayViewController::initTestCase()
{
    // The looks the application sets up at launch.
    UIViewReelcastStyling::styleReelcast();
    ReelcastIcons::install();
    Animations::setEnabled(false);
    // The helper's jobs become the library's movies, which play.
    LibraryFactories::install();
}

void TestPlayViewController::init()
{
    root_ = new TempDataRoot;
    clock_ = new FakeClock;
    scheduler_ = new FakeScheduler(*clock_);
    alerts_ = new RecordingAlertPresenter;
    screens_ = new RecordingMovieScreens;
    remote_ = std::make_shared<Remote>();
    remote_->setIsSavedRemote(true); // a current helper version, no address: requests go nowhere
    // The remote must be current before openFile, because the controller reaches the helper
    // through the shared factory.
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote_);
}

void TestPlayViewController::cleanup()
{
    // The shared controller is reset first, so the next openFile builds a new one and does not
    // reuse the previous test's tabs, queued id or HUD.
    PlayViewController::resetForTesting();
    play_ = nullptr;
    remote_.reset();
    CentralAccessFactory::resetForTesting();
    RemoteMovie::resetCreationDatesForTesting();
    // Objects are deleted in reverse order of creation; the scheduler goes before the clock
    // because it was built with a reference to it.
    delete screens_;
    delete alerts_;
    delete scheduler_;
    delete clock_;
    delete root_;
}

void TestPlayViewController::openFile(const QString &name, const QSize &size)
{
    // The path is "/Movies/" plus the name, and giveInfo later sends it back through play_->path()
    // so the reply matches this item.
    BrowseItem item(QVariantMap{{QStringLiteral("path"), QStringLiteral("/Movies/") + name},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("type"), QStringLiteral("file")}});
    // Reopening a second file in the same test, as cancelledWaitIgnoresALateReply does, reuses
    // this same instance with a new item.
    play_ = &PlayViewController::sharedInstance();
    play_->setupWithBrowseItem(item);
    QWidget *view = play_->view();
    view->resize(size);
    // Showing the view is bracketed by the appearance transition, the way a presenting container
    // would show the screen.
    play_->beginAppearanceTransition(true, false);
    view->show();
    play_->endAppearanceTransition();
    QVERIFY(QTest::qWaitForWindowExposed(view));
}

void TestPlayViewController::giveInfo(double duration, int audioTracks, int subtitleTracks)
{
    // Audio tracks are numbered from 1 and subtitle tracks from 3, so with two of each they are 1,
    // 2 and 3, 4; the tests check "Track: 1" and "Track: 3".
    QVariantList audio;
    for (int i = 0; i < audioTracks; ++i)
        audio << QVariantMap{{QStringLiteral("track"), i + 1}, {QStringLiteral("Language"), QStringLiteral("Lang%1").arg(i)}};
    QVariantList subtitles;
    for (int i = 0; i < subtitleTracks; ++i)
        subtitles << QVariantMap{{QStringLiteral("track"), i + 3}, {QStringLiteral("Language"), QStringLiteral("Sub%1").arg(i)}};
    // The reply is keyed by the open file's path, the same key the controller uses to find its own
    // info.
    remote_->handleMovieInfo(QVariantMap{
        {QStringLiteral("file"), play_->path()},
        {QStringLiteral("info"), QVariantMap{{QStringLiteral("duration"), duration},
                                             {QStringLiteral("tracks-audio"), audio},
                                             {QStringLiteral("tracks-subtitle"), subtitles}}}});
}

void TestPlayViewController::clickTab(int tag)
{
    TabBar *bar = play_->tabBar();
    // The click lands at the centre of the item's rectangle, so selection goes through the bar's
    // mouse handling and not a setter.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(bar->itemWithTag(tag)).center());
}

QVariantMap TestPlayViewController::job(const QString &status) const
{
    // With seglen "1", the data rows of pollStartsOnceEnoughIsConverted read "segments-N" as N
    // seconds converted.
    const QVariantMap params{{QStringLiteral("name"), QStringLiteral("clip.mkv")},
                             {QStringLiteral("serverid"), QStringLiteral("job-1")},
                             {QStringLiteral("clientid"), play_->queuedId()},
                             {QStringLiteral("seglen"), QStringLiteral("1")},
                             {QStringLiteral("set"), QStringLiteral("Great")}};
    return {{QStringLiteral("name"), QStringLiteral("clip.mkv")}, {QStringLiteral("status"), status},
            {QStringLiteral("params"), params}};
}

void TestPlayViewController::lengthLabelShowsWholeMinutes_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<QString>("text");
    // Below 60 s the label stays empty; otherwise whole minutes are kept, so 119 s gives "1
    // minute" and 5400.5 s gives 90 minutes.
    QTest::newRow("59 s") << 59.0 << QString();
    QTest::newRow("60 s") << 60.0 << QStringLiteral("1 minute");
    QTest::newRow("119 s") << 119.0 << QStringLiteral("1 minute");
    QTest::newRow("120 s") << 120.0 << QStringLiteral("2 minutes");
    QTest::newRow("90 min") << 5400.5 << QStringLiteral("90 minutes");
}

void TestPlayViewController::lengthLabelShowsWholeMinutes()
{
    QFETCH(double, duration);
    QFETCH(QString, text);
    openFile(QStringLiteral("clip.mkv"));
    QCOMPARE(play_->titleLabel()->text(), QStringLiteral("clip.mkv"));
    // Before any info arrives, the length label is blank while the title already shows the file
    // name.
    QCOMPARE(play_->lengthLabel()->text(), QString());
    giveInfo(duration, 1, 0);
    QCOMPARE(play_->lengthLabel()->text(), text);
}

void TestPlayViewController::tracksGiveChoicesAndBadges()
{
    openFile(QStringLiteral("clip.mkv"));
    // With one audio track and no subtitles, neither tab shows a badge. Audio then offers only its
    // "Defaults" entry, and subtitles offers two fixed entries, the second being "Disable".
    giveInfo(600, 1, 0);
    TabBar *bar = play_->tabBar();
    QCOMPARE(bar->itemWithTag(PlayViewController::TabAudio)->badgeValue(), QString());
    QCOMPARE(bar->itemWithTag(PlayViewController::TabSubtitles)->badgeValue(), QString());
    QCOMPARE(play_->audioChoices().size(), 1);
    QCOMPARE(play_->audioChoices().first()->setDescription(), QStringLiteral("Defaults"));
    QCOMPARE(play_->subtitleChoices().size(), 2);
    QCOMPARE(play_->subtitleChoices().at(1)->setDescription(), QStringLiteral("Disable"));

    // A second reply replaces the first: both badges show the track count, "2".
    giveInfo(600, 2, 2);
    QCOMPARE(bar->itemWithTag(PlayViewController::TabAudio)->badgeValue(), QStringLiteral("2"));
    QCOMPARE(bar->itemWithTag(PlayViewController::TabSubtitles)->badgeValue(), QStringLiteral("2"));
    clickTab(PlayViewController::TabSubtitles);
    PickerView *picker = play_->picker();
    // Four rows are the two fixed subtitle entries plus Sub0 and Sub1, so the first track sits at
    // row 2.
    QCOMPARE(picker->numberOfRowsInComponent(0), 4);
    const auto *third = qobject_cast<VidPickerView *>(picker->viewForRow(2, 0));
    QVERIFY(third);
    QCOMPARE(third->main()->text(), QStringLiteral("Sub0"));
    QCOMPARE(third->detail()->text(), QStringLiteral("Track: 3"));
    clickTab(PlayViewController::TabAudio);
    // Three rows are "Defaults" plus both audio tracks; Lang0 comes first at row 1.
    QCOMPARE(picker->numberOfRowsInComponent(0), 3);
    const auto *second = qobject_cast<VidPickerView *>(picker->viewForRow(1, 0));
    QCOMPARE(second->main()->text(), QStringLiteral("Lang0"));
    QCOMPARE(second->detail()->text(), QStringLiteral("Track: 1"));
}

void TestPlayViewController::tabsStoreOnlyThePresetFamily()
{
    // Mode 0 opens on the Bandwidth tab with one wheel.
    NSUserDefaultsQS::setInteger(0, PlayViewController::PresetModeKey);
    openFile(QStringLiteral("clip.mkv"));
    QCOMPARE(play_->picker()->numberOfComponents(), 1);
    // Choosing Advanced stores mode 1, shows three wheels and shows their headings.
    clickTab(PlayViewController::TabAdvanced);
    QCOMPARE(NSUserDefaultsQS::integerForKey(PlayViewController::PresetModeKey), 1);
    QCOMPARE(play_->picker()->numberOfComponents(), 3);
    for (const InsetLabel *label : play_->pickerLabels())
        QVERIFY(label->isVisible());
    // The middle wheel's second row is stored as the video bitrate choice.
    play_->picker()->setFocus();
    QTest::keyClick(play_->picker(), Qt::Key_Right);
    QTest::keyClick(play_->picker(), Qt::Key_Down);
    QCOMPARE(NSUserDefaultsQS::integerForKey(PlayViewController::AdvancedVideoKey), 1);
    // Subtitles and Audio leave the stored mode alone and hide the wheel headings; only Bandwidth
    // and Advanced write the mode.
    clickTab(PlayViewController::TabSubtitles);
    QCOMPARE(NSUserDefaultsQS::integerForKey(PlayViewController::PresetModeKey), 1);
    for (const InsetLabel *label : play_->pickerLabels())
        QVERIFY(!label->isVisible());
    clickTab(PlayViewController::TabBandwidth);
    QCOMPARE(NSUserDefaultsQS::integerForKey(PlayViewController::PresetModeKey), 0);
    play_->picker()->setFocus();
    // On the single Bandwidth wheel, one step down stores choice 1.
    QTest::keyClick(play_->picker(), Qt::Key_Down);
    QCOMPARE(NSUserDefaultsQS::integerForKey(PlayViewController::SimpleChoiceKey), 1);
}

void TestPlayViewController::storedModeAboveOneOpensAdvanced()
{
    // Any stored mode above 1 is written back as 1, and the screen opens on Advanced with that tab
    // selected.
    NSUserDefaultsQS::setInteger(2, PlayViewController::PresetModeKey);
    openFile(QStringLiteral("clip.mkv"));
    QCOMPARE(NSUserDefaultsQS::integerForKey(PlayViewController::PresetModeKey), 1);
    QCOMPARE(play_->tabChoice(), int(PlayViewController::TabAdvanced));
    QCOMPARE(play_->tabBar()->selectedItem()->tag(), int(PlayViewController::TabAdvanced));
}

void TestPlayViewController::pollStartsOnceEnoughIsConverted_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("waitMs"); // after the job shows up
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("failed");
    // "queued" and 19 converted seconds keep waiting, while 20 seconds or "complete" starts the
    // player within 500 ms. A job still "not processed" is still awaited at 500 ms but fails with
    // an alert by 121 s.
    QTest::newRow("queued") << "queued" << qint64(500) << false << false;
    QTest::newRow("19 s converted") << "segments-19" << qint64(500) << false << false;
    QTest::newRow("20 s converted") << "segments-20" << qint64(500) << true << false;
    QTest::newRow("ready") << "complete" << qint64(500) << true << false;
    QTest::newRow("initialising") << "not processed" << qint64(500) << false << false;
    QTest::newRow("failed") << "not processed" << qint64(121000) << false << true;
}

void TestPlayViewController::pollStartsOnceEnoughIsConverted()
{
    QFETCH(QString, status);
    QFETCH(qint64, waitMs);
    QFETCH(bool, started);
    QFETCH(bool, failed);
    openFile(QStringLiteral("clip.mkv"));
    // Watch queues a request: a queued id is assigned, the conversion flag is set, and a
    // cancellable "Hold tight..." HUD covers the view.
    QTest::mouseClick(play_->watchButton(), Qt::LeftButton);
    QVERIFY(!play_->queuedId().isEmpty());
    QVERIFY(play_->haveStartedConversion());
    auto *hud = qobject_cast<CancellableProgressHUD *>(ProgressHUD::HUDForView(play_->view()));
    QVERIFY(hud);
    QCOMPARE(hud->labelText(), QStringLiteral("Hold tight..."));
    QVERIFY(hud->cancelButton());
    // The listed job carries the queued id as its clientid, and advancing the fake scheduler lets
    // the poll act on it.
    remote_->processMovieListJson(QVariantMap{{QStringLiteral("movies"), QVariantList{job(status)}}});
    scheduler_->advance(waitMs);
    QCOMPARE(screens_->playerShows.size(), started ? 1 : 0);
    // The flag stays set only while the job is still awaited; starting the player or failing
    // clears it.
    QCOMPARE(play_->haveStartedConversion(), !started && !failed);
    const bool alerted = !alerts_->alertShows.isEmpty();
    QCOMPARE(alerted, failed);
    if (failed) {
        QCOMPARE(alerts_->alertShows.last().title, QStringLiteral("Unable to create video..."));
        QCOMPARE(alerts_->alertShows.last().message, QStringLiteral("VLC couldn't process this movie. Sorry."));
    }
}

void TestPlayViewController::cancelledWaitIgnoresALateReply()
{
    openFile(QStringLiteral("clip.mkv"));
    QTest::mouseClick(play_->watchButton(), Qt::LeftButton);
    auto *hud = qobject_cast<CancellableProgressHUD *>(ProgressHUD::HUDForView(play_->view()));
    QVERIFY(hud && hud->cancelButton());
    // Cancelling clears the flag, so a "movie queued" reply that comes afterwards raises no alert.
    QTest::mouseClick(hud->cancelButton(), Qt::LeftButton);
    QVERIFY(!play_->haveStartedConversion());
    const QVariantMap queued{{QStringLiteral("result"), QStringLiteral("movie queued")}};
    NotificationCenter::defaultCenter().post(PlayViewController::VideoQueuedNotification, remote_.get(), queued);
    QVERIFY(alerts_->alertShows.isEmpty());
    // A second file later gets its own reply.
    openFile(QStringLiteral("other.mkv"));
    // A fresh Watch on another file waits again, and the same reply now shows the queue alert.
    QTest::mouseClick(play_->watchButton(), Qt::LeftButton);
    NotificationCenter::defaultCenter().post(PlayViewController::VideoQueuedNotification, remote_.get(), queued);
    QCOMPARE(alerts_->alertShows.size(), 1);
    QCOMPARE(alerts_->alertShows.first().title, QStringLiteral("Your movie has been added to the queue."));
    QCOMPARE(alerts_->alertShows.first().message, QStringLiteral("It will start processing shortly."));
}

void TestPlayViewController::startingMovieTakesTheQueueAlertAway()
{
    openFile(QStringLiteral("clip.mkv"));
    QTest::mouseClick(play_->watchButton(), Qt::LeftButton);
    NotificationCenter::defaultCenter().post(PlayViewController::VideoQueuedNotification, remote_.get(),
                                             {{QStringLiteral("result"), QStringLiteral("movie queued")}});
    QCOMPARE(alerts_->alertShows.size(), 1);
    // The alert is recorded weakly; its address is kept only to compare it with the one dismissed
    // later.
    const QSBlockAlertView *queuedAlert = alerts_->alertShows.first().alert.lock().get();
    QVERIFY(queuedAlert);
    QVERIFY(alerts_->dismissals.isEmpty());
    // The helper converts while the alert is up; the poll starts the movie and the alert goes.
    remote_->processMovieListJson(QVariantMap{{QStringLiteral("movies"), QVariantList{job(QStringLiteral("segments-20"))}}});
    // The poll, not a further notification, starts the player and dismisses exactly that alert.
    scheduler_->advance(500);
    QCOMPARE(screens_->playerShows.size(), 1);
    QCOMPARE(alerts_->dismissals.size(), 1);
    QCOMPARE(alerts_->dismissals.first().alert, queuedAlert);
}

void TestPlayViewController::helperRefusalShowsItsText()
{
    openFile(QStringLiteral("clip.mkv"));
    QTest::mouseClick(play_->watchButton(), Qt::LeftButton);
    // The helper's errorMessage becomes the alert text under the fixed failure title, and the wait
    // is ended.
    NotificationCenter::defaultCenter().post(PlayViewController::VideoQueuedNotification, remote_.get(),
                                             {{QStringLiteral("errorMessage"), QStringLiteral("File not found")}});
    QCOMPARE(alerts_->alertShows.size(), 1);
    QCOMPARE(alerts_->alertShows.first().title, QStringLiteral("Unable to create video..."));
    QCOMPARE(alerts_->alertShows.first().message, QStringLiteral("File not found"));
    QVERIFY(!play_->haveStartedConversion());
}

void TestPlayViewController::copyToStartsACopyOnceTheJobIsReady()
{
    // Created before the screen opens, so it records any download the copy path starts.
    RecordingMovieDownloads downloads;
    openFile(QStringLiteral("clip.mkv"));
    Button *copy = play_->copyButton();
    QVERIFY(copy->currentTitle().startsWith(QStringLiteral("Copy to ")));
    // Clicking Copy queues a request on the remote under a client id and does not play anything.
    QTest::mouseClick(copy, Qt::LeftButton, {}, copy->rect().center());
    // Queued on the helper and waiting to be copied; the screen went.
    QCOMPARE(remote_->moviesToCopy().size(), 1);
    const QString clientId = remote_->moviesToCopy().first();
    QVERIFY(!clientId.isEmpty());
    // Builds a one-job list whose clientid matches the queued copy request, so the remote can pair
    // the two.
    auto listWith = [&clientId](const QString &status) {
        const QVariantMap params{{QStringLiteral("name"), QStringLiteral("clip.mkv")},
                                 {QStringLiteral("serverid"), QStringLiteral("job-9")},
                                 {QStringLiteral("clientid"), clientId},
                                 {QStringLiteral("seglen"), QStringLiteral("1")}};
        return QVariantMap{{QStringLiteral("movies"),
                            QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("clip.mkv")},
                                                     {QStringLiteral("status"), status},
                                                     {QStringLiteral("params"), params}}}}};
    };
    // Not started on the helper yet: nothing to copy.
    remote_->processMovieListJson(listWith(QStringLiteral("queued")));
    // A job that is only "queued" starts no download.
    remote_->waitForRecents();
    QVERIFY(downloads.downloads.isEmpty());
    remote_->processMovieListJson(listWith(QStringLiteral("complete")));
    remote_->waitForRecents();
    // The download may arrive after the list is processed, hence the retrying compare; once it
    // starts, the pending copy entry is removed.
    QTRY_COMPARE(downloads.downloads.size(), 1);
    QCOMPARE(downloads.downloads.first()->title(), QStringLiteral("clip.mkv"));
    QVERIFY(remote_->moviesToCopy().isEmpty());
}

void TestPlayViewController::copyToNamesTheKindOfMachine()
{
    // A laptop, as its firmware tables say.
    QTemporaryDir folder;
    // The device profile reads its chassis type from this temporary file; the write must report
    // both bytes.
    const QString chassis = folder.filePath(QStringLiteral("chassis_type"));
    QFile file(chassis);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("9\n") == 2);
    file.close();
    DeviceProfile::sharedInstance().setChassisTypeFile(chassis);
    // The guard resets the profile even when a later check fails and returns early, so other tests
    // see the default device.
    const auto restore = qScopeGuard([] { DeviceProfile::resetForTesting(); });
    openFile(QStringLiteral("clip.mkv"));
    Button *copy = play_->copyButton();
    QCOMPARE(copy->currentTitle(), QStringLiteral("Copy to Laptop"));
    // The whole title shows, inside the button.
    QVERIFY(copy->rect().contains(copy->titleRect()));
    // The title rectangle must be at least as wide as the text's advance, so "Copy to Laptop" is
    // never shortened.
    QVERIFY(copy->titleRect().width() >= copy->titleLabel()->fontMetrics().horizontalAdvance(copy->currentTitle()));
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(play_->view(), QStringLiteral("PlayViewController-copy-to-laptop")));
}

void TestPlayViewController::screenshots()
{
    // Two audio tracks give a badge and 596 s keeps whole minutes, so the label reads "9 minutes".
    openFile(QStringLiteral("Big Buck Bunny (2008).mkv"));
    giveInfo(596, 2, 1);
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(play_->view(), QStringLiteral("PlayViewController")));
    clickTab(PlayViewController::TabAdvanced);
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(play_->view(), QStringLiteral("PlayViewController-advanced")));
}

// The pictures on "Watch!" and "Copy to" read on their blue buttons as well as the titles do.
void TestPlayViewController::picturesShowOnTheBlueButtons()
{
    // For each button, the picture's contrast must reach 80% of the title's; a title reading 5.0
    // needs a picture of at least 4.0.
    openFile(QStringLiteral("clip.mkv"));
    for (Button *button : {play_->watchButton(), play_->copyButton()}) {
        QVERIFY(!button->currentImage().isNull());
        const Contrast::ButtonReading reading = Contrast::readButton(button);
        QVERIFY2(reading.picture >= 0.8 * reading.title,
                 qPrintable(QStringLiteral("%1: picture %2, title %3").arg(button->currentTitle()).arg(reading.picture).arg(reading.title)));
    }
}

namespace {
// The mean colour of a part of a picture.
QColor meanOf(const QImage &image, const QRect &area)
{
    // Channels are summed as fractions in double precision, then divided by the number of pixels
    // read.
    double red = 0;
    double green = 0;
    double blue = 0;
    int count = 0;
    // The area is clipped to the image first; if nothing is left, the loops do not run and an
    // invalid QColor is returned.
    const QRect inside = area & image.rect();
    // QRect's bottom() and right() are the last pixels inside the rectangle, so the bounds are
    // inclusive.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            red += colour.redF();
            green += colour.greenF();
            blue += colour.blueF();
            ++count;
        }
    }
    return count == 0 ? QColor() : QColor::fromRgbF(float(red / count), float(green / count), float(blue / count));
}
} // namespace

void TestPlayViewController::wheelsMarkTheChoiceAndShowEveryTextWhole_data()
{
    // Three sizes times four tabs give twelve rows, each tagged "size, tab", for example "phone,
    // Advanced".
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("tab");
    const QList<QPair<QString, QSize>> sizes{{QStringLiteral("phone"), ScreenshotWriter::Phone},
                                             {QStringLiteral("800x700"), QSize(800, 700)},
                                             {QStringLiteral("tablet"), ScreenshotWriter::Tablet}};
    const QList<QPair<QString, int>> tabs{{QStringLiteral("Bandwidth"), PlayViewController::TabBandwidth},
                                          {QStringLiteral("Advanced"), PlayViewController::TabAdvanced},
                                          {QStringLiteral("Subtitles"), PlayViewController::TabSubtitles},
                                          {QStringLiteral("Audio track"), PlayViewController::TabAudio}};
    for (const auto &[sizeName, size] : sizes) {
        for (const auto &[tabName, tab] : tabs)
            QTest::newRow(qPrintable(sizeName + QStringLiteral(", ") + tabName)) << size << tab;
    }
}

// Each wheel, as a picker wheel does: the chosen row in the middle, in a band marked so that the
// eye finds it; every text of the rows in view whole; no more empty wheel above the first row than
// the one row a wheel shows above its chosen one.
void TestPlayViewController::wheelsMarkTheChoiceAndShowEveryTextWhole()
{
    QFETCH(QSize, size);
    QFETCH(int, tab);
    openFile(QStringLiteral("clip.mkv"), size);
    giveInfo(600, 2, 2);
    clickTab(tab);
    PickerView *picker = play_->picker();
    // The wheels are rebuilt after the tab click, so their count is polled until it settles at
    // three for Advanced and one otherwise.
    QTRY_VERIFY(picker->numberOfComponents() == (tab == PlayViewController::TabAdvanced ? 3 : 1));
    if (tab == PlayViewController::TabAdvanced) {
        // The video bitrate's "Medium" (its second row), clicked into the middle.
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->rectForRow(1, 1).center());
        QCOMPARE(picker->selectedRowInComponent(1), 1);
        auto *medium = qobject_cast<VidPickerView *>(picker->viewForRow(1, 1));
        QVERIFY(medium);
        QCOMPARE(medium->main()->text(), QStringLiteral("Medium"));
    }
    // Every fault of every wheel, all said at once.
    QStringList faults;
    const QImage shown = Contrast::shownOf(picker);
    for (int c = 0; c < picker->numberOfComponents(); ++c) {
        const QString wheel = QStringLiteral("wheel %1").arg(c);
        // The selected row's rectangle is the band, and it must be centred within 1 px of the
        // picker's middle.
        const QRect band = picker->rectForRow(picker->selectedRowInComponent(c), c);
        const int rowHeight = picker->rowSizeForComponent(c).height();
        QVERIFY2(qAbs(band.center().y() - picker->height() / 2) <= 1, qPrintable(wheel));
        QWidget *chosen = picker->viewForRow(picker->selectedRowInComponent(c), c);
        QVERIFY(chosen);
        QCOMPARE(chosen->geometry(), band);
        // For a 40 px row, the first row may start at most 44 px below the wheel's top, allowing
        // one row plus 10%.
        const int above = picker->rectForRow(0, c).top();
        if (above > rowHeight + rowHeight / 10)
            faults << QStringLiteral("%1: the first row starts %2 below the wheel's top").arg(wheel).arg(above);

        // Beside the row's texts: the band is lighter than the wheel below it, and edged by lines.
        const QRect inBand(band.left() + 1, band.top() + 3, 3, band.height() - 6);
        const double wash = Contrast::ratio(meanOf(shown, inBand), meanOf(shown, inBand.translated(0, rowHeight)));
        if (wash < 1.3)
            faults << QStringLiteral("%1: the band's wash reads %2 against the wheel").arg(wheel).arg(wash);
        // A one-pixel line at the band's top is compared with the pixels 3 px above it; the ratio
        // must reach 2.
        const QRect edge(band.left() + 1, band.top(), 3, 1);
        const double line = Contrast::ratio(meanOf(shown, edge), meanOf(shown, edge.translated(0, -3)));
        if (line < 2)
            faults << QStringLiteral("%1: the band's edge reads %2 against the wheel").arg(wheel).arg(line);

        for (int row = 0; row < picker->numberOfRowsInComponent(c); ++row) {
            // Rows not wholly inside the picker are skipped, and so are empty texts.
            if (!picker->rect().contains(picker->rectForRow(row, c)))
                continue;
            auto *entry = qobject_cast<VidPickerView *>(picker->viewForRow(row, c));
            QVERIFY(entry);
            for (Label *label : {entry->main(), entry->detail()}) {
                const QString fault = label->text().isEmpty() ? QString() : WholeOnScreen::labelFaults(label, label->text());
                if (!fault.isEmpty())
                    faults << QStringLiteral("%1, row %2: %3").arg(wheel).arg(row).arg(fault);
            }
        }
    }
    // On Advanced, the three wheel headings must also show their names whole.
    if (tab == PlayViewController::TabAdvanced) {
        const QStringList names{QStringLiteral("Width"), QStringLiteral("Video bitrate"), QStringLiteral("Audio bitrate")};
        for (int i = 0; i < names.size(); ++i) {
            const QString fault = WholeOnScreen::labelFaults(play_->pickerLabels().at(i), names.at(i));
            if (!fault.isEmpty())
                faults << fault;
        }
    }
    // All faults are reported together, so one run names every wheel and row that fails.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    if (tab == PlayViewController::TabAdvanced) {
        // The suffix is the size part of the data tag, for example "phone".
        const QString suffix = QString(QTest::currentDataTag()).section(QLatin1Char(','), 0, 0);
        QVERIFY(!ScreenshotWriter::write(play_->view(), QStringLiteral("PlayViewController-wheels"), size, suffix).isEmpty());
    }
}

void TestPlayViewController::headingsStandWholeOverTheirWheels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

// The Advanced tab's headings, with the keyboard on the wheels (their focus ring shown) and a row
// above the chosen one in view: each heading as high as its text's line, centred over its wheel,
// and neither under the ring nor over a row's texts.
void TestPlayViewController::headingsStandWholeOverTheirWheels()
{
    QFETCH(QSize, size);
    openFile(QStringLiteral("clip.mkv"), size);
    giveInfo(600, 2, 2);
    clickTab(PlayViewController::TabAdvanced);
    PickerView *picker = play_->picker();
    QTRY_COMPARE(picker->numberOfComponents(), 3);
    // The video bitrate's second row chosen: its first row stands above it.
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->rectForRow(1, 1).center());
    QCOMPARE(picker->selectedRowInComponent(1), 1);
    // Tab round the screen until the wheels have the focus again, as a person's keys bring it there;
    // the mouse afterwards, so that the next tests see no ring.
    QWidget *view = play_->view();
    // On exit, the guard clicks at the view's corner so the keyboard focus ring is gone for the
    // next test, even when a check fails.
    const auto mouseAgain = qScopeGuard([view] { QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(1, 1)); });
    // Up to ten Tab presses, each sent to the current focus widget, or to the view when nothing
    // has focus.
    int tabs = 0;
    do {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_Tab);
    } while (++tabs < 10 && QApplication::focusWidget() != picker);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(picker));
    QTRY_VERIFY(picker->showsFocusMark());
    auto *ring = picker->findChild<FocusRing *>();
    QVERIFY(ring && ring->isVisible());
    // Maps a widget's rectangle into the view's coordinates, so headings, ring and row texts can
    // be compared directly.
    const auto inView = [view](QWidget *widget) { return QRect(widget->mapTo(view, QPoint(0, 0)), widget->size()); };
    const auto describe = [](const QRect &r) { return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
    const QRect ringRect = inView(ring);

    QStringList faults;
    const QStringList names{QStringLiteral("Width"), QStringLiteral("Video bitrate"), QStringLiteral("Audio bitrate")};
    for (int i = 0; i < names.size(); ++i) {
        InsetLabel *heading = play_->pickerLabels().at(i);
        const QString fault = WholeOnScreen::labelFaults(heading, names.at(i));
        if (!fault.isEmpty())
            faults << fault;
        const QRect shown = inView(heading);
        // A heading shorter than one line of its displayed font would cut its text.
        const int line = QFontMetrics(heading->displayedFont()).height();
        if (shown.height() < line)
            faults << QStringLiteral("\"%1\" is %2 high, its line %3").arg(names.at(i)).arg(shown.height()).arg(line);
        if (shown.intersects(ringRect))
            faults << QStringLiteral("\"%1\" %2 lies under the focus ring %3").arg(names.at(i), describe(shown), describe(ringRect));
        // The heading's horizontal centre must be within 1 px of the centre of wheel i's selection
        // rectangle.
        const int wheelCentre = picker->mapTo(view, picker->selectionRect(i).center()).x();
        if (qAbs(shown.center().x() - wheelCentre) > 1)
            faults << QStringLiteral("\"%1\" is centred at %2, its wheel at %3").arg(names.at(i)).arg(shown.center().x()).arg(wheelCentre);
        for (int c = 0; c < picker->numberOfComponents(); ++c) {
            for (int row = 0; row < picker->numberOfRowsInComponent(c); ++row) {
                auto *entry = qobject_cast<VidPickerView *>(picker->viewForRow(row, c));
                if (!entry || !entry->isVisible())
                    continue;
                for (Label *text : {entry->main(), entry->detail()}) {
                    // Each row text is clipped to the picker first, so only the visible part of a
                    // text counts as covered.
                    if (!text->text().isEmpty() && shown.intersects(inView(text) & inView(picker)))
                        faults << QStringLiteral("\"%1\" %2 lies over \"%3\" %4")
                                      .arg(names.at(i), describe(shown), text->text().simplified(), describe(inView(text)));
                }
            }
        }
    }
    // The screenshot is written before the faults are checked, so a failing run still leaves its
    // picture.
    QVERIFY(!ScreenshotWriter::write(view, QStringLiteral("PlayViewController-headings"), size, QTest::currentDataTag()).isEmpty());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

// QTEST_MAIN creates the application object and runs the slots; the moc include supplies the
// Q_OBJECT code for this class, which is defined in the .cpp file.
QTEST_MAIN(TestPlayViewController)
#include "tst_PlayViewController.moc"
