#include "support/MainRoad.h"

#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "helperlink/SavedRemotes.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"
#include "player/VideoPictureWidget.h"
#include "support/ScreenshotWriter.h"
#include "support/UserDriver.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <algorithm>
#include <QLineEdit>
#include <QTest>
#include <utility>

namespace {

constexpr int ScreenTimeoutMs = 30000;
// A guard against a helper that never answers, not a bound: create2 probes the file with ffprobe,
// which took over 10 s on two busy cores.
constexpr int HelperCommandGuardMs = 60000;
// Conversion of the first 20 s at the helper's speed, then the player's start: on two cores under
// a stress load, beside other tests, the helper's ffmpeg took over two minutes for it.
constexpr int PlaybackTimeoutMs = 240000;
const QString AddedJobTitle = QStringLiteral("Added on the helper");
constexpr int SubtitlesTab = 2;
constexpr int AudioTab = 3;

QString badge(TabBar *bar, int tag)
{
    TabBarItem *item = bar ? bar->itemWithTag(tag) : nullptr;
    return item ? item->badgeValue() : QStringLiteral("<no tab>");
}

QString count(const QStringList &tracks, int atLeast)
{
    return tracks.size() >= atLeast ? QString::number(tracks.size()) : QString();
}

} // namespace

VideoPictureWidget *MainRoad::playingPicture()
{
    for (VideoPictureWidget *picture : UserDriver::shown<VideoPictureWidget>())
        if (picture->framesPresented() > 0)
            return picture;
    return nullptr;
}

MainRoad::MainRoad(QWidget *window, Helper helper, QString screenshotPrefix)
    : window_(window), helper_(std::move(helper)), prefix_(std::move(screenshotPrefix))
{
}

bool MainRoad::queueOnHelper(const QString &baseUrl, const QString &password, const QString &file,
                             const QString &title)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("command"), QStringLiteral("create2"));
    query.addQueryItem(QStringLiteral("file"), file);
    query.addQueryItem(QStringLiteral("clientid"), QStringLiteral("other001"));
    query.addQueryItem(QStringLiteral("name"), title);
    query.addQueryItem(QStringLiteral("set"), QStringLiteral("Good quality"));
    QUrl url(baseUrl + QStringLiteral("/secure"));
    url.setQuery(query);
    QNetworkRequest request(url);
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex();
    request.setRawHeader("Authorization", "Basic " + QByteArray("other:" + digest).toBase64());
    request.setTransferTimeout(HelperCommandGuardMs);
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    if (!QTest::qWaitFor([&reply] { return reply->isFinished(); }, HelperCommandGuardMs + 5000)) {
        qWarning("create2 on the helper did not finish");
        return false;
    }
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    const bool queued = QJsonDocument::fromJson(body).object().value(QLatin1String("result")).toString()
        == QLatin1String("movie queued");
    if (!queued)
        qWarning("create2 on the helper failed: %s %s", qPrintable(reply->errorString()), body.constData());
    return queued;
}

void MainRoad::saveHelperByAddress(const QString &address, const QString &name)
{
    auto remote = std::make_shared<Remote>();
    remote->setIsSavedRemote(true);
    CentralAccessFactory::sharedFactory().savedRemotes()->saveRemote(remote->savedRemote());
    remote->setHost(address);
    remote->setName(name);
    remote->save();
    // The application launched next reads it back from disk.
    CentralAccessFactory::resetForTesting();
}

TextField *MainRoad::passwordField()
{
    for (TextField *field : UserDriver::shown<TextField>())
        if (field->placeholder() == QLatin1String("Please enter your password"))
            return field;
    return nullptr;
}

void MainRoad::walk()
{
    const std::pair<const char *, void (MainRoad::*)()> steps[] = {
        {"choose the computer", &MainRoad::chooseComputer}, {"log in", &MainRoad::logIn},
        {"see the job added on the helper", &MainRoad::seeJobAddedOnHelper},
        {"browse to the file", &MainRoad::browseToFile}, {"check the play options", &MainRoad::checkPlayOptions},
        {"watch", &MainRoad::watch}, {"quit while watching", &MainRoad::quitWhileWatching}};
    QElapsedTimer road;
    road.start();
    for (const auto &[name, step] : steps) {
        // Each step is named as it starts: a walk stopped from outside (a time limit) shows where.
        qInfo("main road at %lld s: %s", road.elapsed() / 1000, name);
        (this->*step)();
        if (QTest::currentTestFailed())
            return;
    }
}

void MainRoad::quitWhileWatching()
{
    // The player's elapsed time, as the controls show it ("mm:ss").
    const auto *elapsed = window_->findChild<QLabel *>(QStringLiteral("elapsed"));
    QVERIFY(elapsed);
    const auto seconds = [elapsed] {
        const QStringList parts = elapsed->text().split(QLatin1Char(':'));
        return parts.size() == 2 ? parts[0].toInt() * 60 + parts[1].toInt() : 0;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(seconds() >= 3, qPrintable(elapsed->text()), PlaybackTimeoutMs);
    // The application quits on the window's close; the window itself stays until the loop ends.
    window_->close();
    // The place is kept in the synced store, under the movie's position key.
    double kept = 0;
    const QVariantMap stored = SettingsStore::standard().dictionaryRepresentation();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (it.key().contains(QLatin1String("QS-moviepos-")))
            kept = std::max(kept, it.value().toDouble());
    }
    QVERIFY2(kept >= 3, qPrintable(QString::number(kept)));
}

void MainRoad::screenshot(const QString &screen)
{
    const QSize size = window_->size();
    QVERIFY(!ScreenshotWriter::write(window_, prefix_ + screen, ScreenshotWriter::Phone, QStringLiteral("phone")).isEmpty());
    QVERIFY(!ScreenshotWriter::write(window_, prefix_ + screen, ScreenshotWriter::Tablet, QStringLiteral("tablet")).isEmpty());
    window_->resize(size);
    QCoreApplication::processEvents();
}

void MainRoad::chooseComputer()
{
    QVERIFY2(UserDriver::skipSetupHelp(helper_.computer, ScreenTimeoutMs), qPrintable(UserDriver::shownTexts()));
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(helper_.computer), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    screenshot(QStringLiteral("ComputersList"));
    // The screenshots resize the window: its rows are laid out again before they take a click.
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(helper_.computer), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(UserDriver::click(UserDriver::cell(helper_.computer)));
}

void MainRoad::logIn()
{
    // No password is stored yet: the helper refuses the list and the login screen comes up.
    QTRY_VERIFY2_WITH_TIMEOUT(passwordField(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    screenshot(QStringLiteral("Login"));
    QVERIFY(UserDriver::click(passwordField()));
    UserDriver::type(helper_.password + QStringLiteral("-wrong"), true);
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::label(QStringLiteral("Incorrect password, please try again")),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(passwordField());
    screenshot(QStringLiteral("LoginRefused"));

    QVERIFY(UserDriver::click(passwordField()));
    UserDriver::key(Qt::Key_A, Qt::ControlModifier);
    UserDriver::type(helper_.password);
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Ok"))));
    QTRY_VERIFY2_WITH_TIMEOUT(!passwordField() && UserDriver::button(QStringLiteral("Add a movie")),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

void MainRoad::seeJobAddedOnHelper()
{
    QVERIFY(!UserDriver::cell(AddedJobTitle));
    const QDateTime added = Clock::current().now(); // the clock the log stamps its messages with
    QVERIFY(helper_.addJob(AddedJobTitle));
    // Every list the helper reads after this holds the job: the application shows it from the
    // first one it gets. Counted after looking, so that a list read meanwhile counts against it.
    const int listedBefore = helper_.listReplies();
    int listedWhenShown = listedBefore;
    const auto shown = [&] {
        const bool found = UserDriver::cell(AddedJobTitle);
        listedWhenShown = helper_.listReplies();
        return found;
    };
    QVERIFY2(QTest::qWaitFor(shown, ScreenTimeoutMs), qPrintable(UserDriver::shownTexts()));
    // The computers list below checks the helper's connection every 10 s with a list request of its
    // own whose reply is not read: the checks sent meanwhile, or just before (one may still have
    // been on its way), are no lists read.
    const auto checks = [this, &added] {
        const QList<LogMessage> messages = log_.messages();
        return int(std::count_if(messages.begin(), messages.end(), [&added](const LogMessage &message) {
            return message.text.endsWith(QLatin1String(" checkConnection")) && message.timestamp.msecsTo(added) < 1000;
        }));
    };
    const int listsRead = listedWhenShown - listedBefore - checks();
    QVERIFY2(listsRead <= 1, qPrintable(QStringLiteral("the job showed only after %1 lists read since it was added")
                                            .arg(listsRead)));
    screenshot(QStringLiteral("MovieList"));
}

void MainRoad::browseToFile()
{
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Add a movie"))));
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(helper_.folder), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    screenshot(QStringLiteral("Browser"));
    QVERIFY(UserDriver::click(UserDriver::cell(helper_.folder)));
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(helper_.file), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    screenshot(QStringLiteral("BrowserFolder"));
    QVERIFY(UserDriver::click(UserDriver::cell(helper_.file)));
}

void MainRoad::checkPlayOptions()
{
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::button(QStringLiteral("Watch!")), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
    QVERIFY(UserDriver::label(helper_.file));
    // The helper's "info" answer: the length and the tracks.
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::label(helper_.lengthText), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
    const QList<TabBar *> bars = UserDriver::shown<TabBar>();
    QCOMPARE(bars.size(), qsizetype(1));
    TabBar *bar = bars.first();
    QCOMPARE(badge(bar, SubtitlesTab), count(helper_.subtitles, 1));
    QCOMPARE(badge(bar, AudioTab), count(helper_.audio, 2));
    screenshot(QStringLiteral("PlayOptions"));

    QVERIFY(UserDriver::click(bar, bar->itemRect(bar->itemWithTag(AudioTab)).center()));
    screenshot(QStringLiteral("PlayOptionsAudio"));
    findOnWheel(helper_.audio);
    QVERIFY(UserDriver::click(bar, bar->itemRect(bar->itemWithTag(SubtitlesTab)).center()));
    findOnWheel(QStringList(QStringLiteral("Disable")) + helper_.subtitles);
    QVERIFY(UserDriver::click(bar, bar->itemRect(bar->itemWithTag(0)).center()));
}

void MainRoad::findOnWheel(const QStringList &texts)
{
    // The wheel shows the rows around its chosen one: turn it down row by row until each text has
    // come, then back to the first row, the choice the road plays with.
    const QList<PickerView *> wheels = UserDriver::shown<PickerView>();
    QCOMPARE(wheels.size(), qsizetype(1));
    PickerView *wheel = wheels.first();
    for (const QString &text : texts) {
        for (int turns = 0; !UserDriver::label(text) && turns < wheel->numberOfRowsInComponent(0); ++turns)
            QTest::keyClick(wheel, Qt::Key_Down);
        QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::label(text), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    }
    QTest::keyClick(wheel, Qt::Key_Home);
    QCOMPARE(wheel->selectedRowInComponent(0), 0);
}

void MainRoad::watch()
{
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Watch!"))));
    const QList<ProgressHUD *> huds = UserDriver::shown<ProgressHUD>();
    QCOMPARE(huds.size(), qsizetype(1));
    QCOMPARE(huds.first()->labelText(), QStringLiteral("Hold tight..."));
    QCOMPARE(huds.first()->detailsLabelText(), QStringLiteral("Your movie should start shortly."));
    screenshot(QStringLiteral("Waiting"));

    // The poll starts the movie once 20 s are converted; the player then shows the stream.
    QTRY_VERIFY2_WITH_TIMEOUT(playingPicture(), qPrintable(UserDriver::shownTexts()), PlaybackTimeoutMs);
    VideoPictureWidget *picture = playingPicture();
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::distinctColours(picture->grab().toImage()) > 4, ScreenTimeoutMs);
    QVERIFY(!UserDriver::button(QStringLiteral("Watch!")));
    // Nothing covers the movie: the queue alert went as the movie started.
    QVERIFY(!UserDriver::alert(QStringLiteral("Your movie has been added to the queue.")));
    screenshot(QStringLiteral("Player"));
}
