/*
 * Drives the shared logging screen inside a screen harness and checks what it shows and does. The
 * level control must reflect the stored level, and each segment must set one mask on every listed
 * log channel. The button and label texts must reach a contrast of 4.5. The send button must draft
 * a mail with the newest log attached, or put the log in the body when attachments are off, and a
 * missing mail setup must raise an alert. The view button must open the newest log as plain text
 * in the web screen. init records each listed channel's level, cleanup restores it and resets the
 * logging, web and logging-screen singletons, and writeLog fills the newest log file before a test
 * pushes the screen.
 */
#include "foundation/QS_Logging.h"
#include "foundation/UIDeviceQS.h"
#include "foundation/WidgetAlertPresenter.h"
#include "platform/LogChannel.h"
#include "platform/Logger.h"
#include "platform/Paths.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/SegmentedControl.h"
#include "screens/LoggingViewController.h"
#include "platform/ui/WebView.h"
#include "screens/WebViewController.h"
#include "screens/shell/QSNavigationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/Contrast.h"
#include "support/LogCapture.h"
#include "support/RecordingAnalytics.h"
#include "support/RecordingMailComposer.h"
#include "support/ScreenHarness.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

class tst_LoggingViewController : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh temporary data root per test, so a log file written by one test is never found
        // as the newest by the next.
        root = std::make_unique<TempDataRoot>();
        levels.clear();
        // Levels live on the channel objects and outlast the test, so the originals are kept here
        // for cleanup to put back after segment clicks change them.
        for (LogChannel *channel : LogChannel::listedChannels())
            levels.insert(channel, channel->level());
    }
    void cleanup()
    {
        for (auto it = levels.cbegin(); it != levels.cend(); ++it)
            it.key()->setLevel(it.value());
        // The screen and web controllers are shared instances that outlive each test; resetting
        // them keeps one test's pushed state out of the next.
        LoggingViewController::resetForTesting();
        WebViewController::resetForTesting();
        QS_Logging::resetForTesting();
        // The data root goes last, after the logging that was configured on its logs folder has
        // been reset.
        root.reset();
    }

    void levelShowsOnTheControl_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("segment");
        // Each row pairs a stored level with the segment expected to be selected; levels that
        // equal no segment's mask still land on one, e.g. 2 on segment 2 and 15 on segment 4, the
        // segments whose masks in the next table are 3 and 31.
        QTest::newRow("off") << 0 << 0;
        QTest::newRow("error") << 1 << 1;
        QTest::newRow("error, warning") << 3 << 2;
        QTest::newRow("default") << 7 << 3;
        QTest::newRow("debug") << 15 << 4;
        QTest::newRow("all") << 31 << 4;
        QTest::newRow("warning only") << 2 << 2;
    }
    void levelShowsOnTheControl()
    {
        QFETCH(int, level);
        QFETCH(int, segment);
        RecordingAnalytics analytics;
        // The level is stored before the screen is pushed, so the control has to read it when the
        // screen appears.
        LoggingViewController::setLogLevel(level);
        ScreenHarness harness(QSize(375, 667));
        LoggingViewController &screen = LoggingViewController::sharedInstance();
        harness.push(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QCOMPARE(screen.title(), QStringLiteral("Logging"));
        QCOMPARE(screen.logLevelControl()->selectedSegmentIndex(), segment);
        // The recording analytics must have seen a screen view under the class name.
        QVERIFY(analytics.screens().contains(QStringLiteral("LoggingViewController")));
    }

    void segmentSetsEveryRegisteredClass_data()
    {
        QTest::addColumn<int>("segment");
        QTest::addColumn<int>("mask");
        // The masks grow from segment to segment, 0, 1, 3, 7, then 31, each one keeping the bits
        // of the one before.
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 3;
        QTest::newRow("3") << 3 << 7;
        QTest::newRow("4") << 4 << 31;
    }
    void segmentSetsEveryRegisteredClass()
    {
        QFETCH(int, segment);
        QFETCH(int, mask);
        LogCapture log;
        ScreenHarness harness(QSize(375, 667));
        LoggingViewController &screen = LoggingViewController::sharedInstance();
        harness.push(&screen);
        QTRY_VERIFY(screen.isAppeared());
        // Start from a level no segment sets, so that every class visibly changes.
        for (LogChannel *channel : LogChannel::listedChannels())
            channel->setLevel(LogFlagError | LogFlagDebug);
        // A real mouse click on the segment, so the control's own change handling runs.
        QTest::mouseClick(screen.logLevelControl()->segment(segment), Qt::LeftButton);
        QCOMPARE(screen.logLevelControl()->selectedSegmentIndex(), segment);
        const QList<LogChannel *> channels = LogChannel::listedChannels();
        // More than 20 channels, including both named ones, must be listed for the check over all
        // of them to mean something.
        QVERIFY(channels.size() > 20);
        QVERIFY(LogChannel::find(QStringLiteral("LoggingViewController")));
        QVERIFY(LogChannel::find(QStringLiteral("Remote")));
        for (const LogChannel *channel : channels)
            QVERIFY2(channel->level() == mask, qPrintable(channel->name()));
        // The captured error lines must announce the new mask, e.g. 'setting logging level to 7'
        // for segment 3.
        QVERIFY(log.errors().contains(QStringLiteral("setting logging level to %1").arg(mask)));
        // Each class is named as it changes; with 0 the screen's own class silences the rest.
        QVERIFY(log.errors().contains(QStringLiteral("updating class: ") + channels.first()->name()));
        // Remote is named only for a non-zero mask, so for segment 0 its line must be absent.
        QCOMPARE(log.errors().contains(QStringLiteral("updating class: Remote")), mask != 0);
    }

    // The buttons' titles and the label over the level control read on the grey ground: at least
    // the contrast asked of ordinary text.
    void textsReadOnTheGrey_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(375, 667);
        QTest::newRow("tablet") << QSize(1024, 768);
    }
    void textsReadOnTheGrey()
    {
        QFETCH(QSize, size);
        ScreenHarness harness(size);
        LoggingViewController &screen = LoggingViewController::sharedInstance();
        harness.push(&screen);
        QTRY_VERIFY(screen.isAppeared());
        for (Button *button : {screen.viewLogButton(), screen.sendLogButton()}) {
            const Contrast::ButtonReading reading = Contrast::readButton(button);
            // The failure message names the button and the contrast measured for its title.
            QVERIFY2(reading.title >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(button->currentTitle()).arg(reading.title)));
        }
        Label *label = UserDriver::label(QStringLiteral("Log level"));
        QVERIFY(label);
        const QImage shown = Contrast::shownOf(label);
        // Measured on the label as actually drawn, over its whole image.
        const double contrast = Contrast::ofDrawing(shown, shown.rect(), shown.width() - 2);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        // A screenshot is saved per size, and failing to save it fails the test.
        QVERIFY(harness.screenshot(QStringLiteral("LoggingViewController-texts")));
    }

    void sendLogAttachesTheNewestFile()
    {
        RecordingMailComposer mail;
        // The log is written before the screen appears, so the path the screen reports must be the
        // file just filled.
        const QString path = writeLog(QByteArray("first line\nsecond line\n"));
        ScreenHarness harness(QSize(375, 667));
        LoggingViewController &screen = LoggingViewController::sharedInstance();
        // Extra helper details handed to the screen must show up in the body as 'helper version :
        // 4.2'.
        screen.setAdditionalHelperInfo({{QStringLiteral("helper version"), QStringLiteral("4.2")}});
        harness.push(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QCOMPARE(LoggingViewController::logPath(), path);
        // The information carries the time to the second: the click falls between these two.
        const QVariantMap helper{{QStringLiteral("helper version"), QStringLiteral("4.2")}};
        const QString infoBefore = UIDeviceQS::appInfo(helper);
        QTest::mouseClick(screen.sendLogButton(), Qt::LeftButton);
        const QString infoAfter = UIDeviceQS::appInfo(helper);
        // Exactly one draft, to the fixed logs recipient, with the app's name in its subject.
        QCOMPARE(mail.drafts.size(), 1);
        const MailDraft draft = mail.drafts.first();
        QCOMPARE(draft.recipients, QStringList{QStringLiteral("logs@quellmoor.com")});
        QCOMPARE(draft.subject, QStringLiteral("debug log for ") + UIDeviceQS::appName());
        // The body must be this prompt followed directly by the app info, with nothing else
        // between them.
        const QString intro = QStringLiteral("Details of problem:\n\n\n\n\n\n");
        QVERIFY2(draft.body == intro + infoBefore || draft.body == intro + infoAfter, qPrintable(draft.body));
        QVERIFY(draft.body.contains(QStringLiteral("helper version : 4.2")));
        // The attachment is a copy named log, whose bytes must match the newest file exactly.
        QCOMPARE(QFileInfo(draft.attachmentPath).fileName(), QStringLiteral("log"));
        QFile attachment(draft.attachmentPath);
        QVERIFY(attachment.open(QIODevice::ReadOnly));
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(attachment.readAll(), original.readAll());
        QVERIFY(harness.screenshot(QStringLiteral("LoggingViewController")));
    }

    void logGoesInTheBodyWhereNoAttachmentReaches()
    {
        RecordingMailComposer mail;
        // With attachments refused by the composer, the screen has to put the log in the body
        // instead.
        mail.attaches = false;
        QByteArray big;
        for (int i = 0; big.size() < 300 * 1024; ++i)
            big += "line " + QByteArray::number(i) + " \xc3\xa4\n";
        writeLog(big);
        ScreenHarness harness(QSize(375, 667));
        LoggingViewController &screen = LoggingViewController::sharedInstance();
        harness.push(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QTest::mouseClick(screen.sendLogButton(), Qt::LeftButton);
        QCOMPARE(mail.drafts.size(), 1);
        const MailDraft draft = mail.drafts.first();
        QVERIFY(draft.attachmentPath.isEmpty());
        const qsizetype at = draft.body.indexOf(QStringLiteral("\n\n--log--\n"));
        QVERIFY(at > 0);
        // The marker is 10 characters long (two newlines, '--log--', one newline), so the log
        // begins 10 past its index.
        const QString logPart = draft.body.mid(at + 10);
        // The newest 256 KiB, ending with the file's last line.
        QVERIFY(logPart.endsWith(QString::fromUtf8(big.right(40))));
        // The size is held within three bytes of 256 KiB either way, leaving room for where a cut
        // meets a two-byte character.
        QVERIFY(logPart.toUtf8().size() <= 256 * 1024 + 3);
        QVERIFY(logPart.toUtf8().size() >= 256 * 1024 - 3);
    }

    void withoutMailTheUserIsTold()
    {
        RecordingMailComposer mail;
        // With no mail set up, the screen must alert and draft nothing.
        mail.available = false;
        WidgetAlertPresenter alerts;
        ScreenHarness harness(QSize(375, 667));
        LoggingViewController &screen = LoggingViewController::sharedInstance();
        harness.push(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QTest::mouseClick(screen.sendLogButton(), Qt::LeftButton);
        QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView *alert = AlertView::visibleAlerts().first();
        QCOMPARE(alert->title(), QStringLiteral("Sorry!"));
        QCOMPARE(alert->message(), QStringLiteral("This device is not configured to send email"));
        QCOMPARE(alert->buttonTitles(), QStringList{QStringLiteral("Ok")});
        QVERIFY(mail.drafts.isEmpty());
        // The alert's single Ok button is clicked so it is closed before the test ends.
        QTest::mouseClick(alert->button(0), Qt::LeftButton);
    }

    void viewLogShowsTheNewestFile_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(375, 667);
        QTest::newRow("tablet") << QSize(1024, 768);
    }
    void viewLogShowsTheNewestFile()
    {
        QFETCH(QSize, size);
        // Log lines are plain text: markup and entities in them are shown as written, each line
        // on its own.
        const QStringList lines{QStringLiteral("2026-01-05 12:00:00 Remote: the newest log"),
                                QStringLiteral("2026-01-05 12:00:01 Remote: reply <b>not bold</b> &amp; kept"),
                                QStringLiteral("2026-01-05 12:00:02 Remote: <html><p>no page</p></html>"),
                                QStringLiteral("2026-01-05 12:00:03 Remote: last line")};
        // Lines are joined with newlines and given a trailing newline, as a log file ends.
        const QString path = writeLog((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        ScreenHarness harness(size);
        LoggingViewController &screen = LoggingViewController::sharedInstance();
        harness.push(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QVERIFY(harness.screenshot(QStringLiteral("LoggingViewController")));
        QTest::mouseClick(screen.viewLogButton(), Qt::LeftButton);
        WebViewController &web = WebViewController::sharedInstance();
        // QTRY waits because the push and the load finish on later events.
        QTRY_COMPARE(harness.navigation()->topViewController(), &web);
        QTRY_COMPARE(web.currentUrl(), QUrl::fromLocalFile(path));
        WebView *view = web.actualWebView();
        QStringList shown;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
            shown << block.text();
        // The trailing newline leaves an empty last block; dropping empty trailing blocks lets the
        // list compare to the four lines exactly.
        while (!shown.isEmpty() && shown.last().isEmpty())
            shown.removeLast();
        QCOMPARE(shown, lines);
        // Nothing of it became formatting: every line in the view's own font, no bold.
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                QVERIFY(it.fragment().charFormat().fontWeight() != QFont::Bold);
        // The text keeps the view's width: read at its normal size, not shrunk to its longest line.
        QCOMPARE(view->zoomScale(), 1.0);
        // The scroll to the bottom was asked for and carried out with the load.
        QVERIFY(!web.requiresScrollToBottom());
        QVERIFY(harness.screenshot(QStringLiteral("LoggingViewController-log")));
    }

private:
    // A log folder with an older file and the newest one (holding text); the newest's path.
    QString writeLog(const QByteArray &text)
    {
        // Configuring and flushing makes the logger create its files, so logPath has a newest file
        // to name.
        QS_Logging::configureLogging(3, Paths::logsDir(), 86400);
        Logger::flush();
        const QString newest = LoggingViewController::logPath();
        // Logging is torn down before the file is overwritten, so nothing the logger writes
        // afterwards mixes into the chosen text.
        QS_Logging::resetForTesting();
        QFile file(newest);
        // Any failure, whether an empty path, a failed open or a short write, returns an empty
        // string, which then fails the caller's later comparisons.
        if (newest.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {};
        return newest;
    }

    std::unique_ptr<TempDataRoot> root;
    // Each listed channel's level from before the test, keyed by the channel object.
    QHash<LogChannel *, int> levels;
};

QTEST_MAIN(tst_LoggingViewController)
#include "tst_LoggingViewController.moc"
