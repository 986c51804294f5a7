// Where the settings screen's rows lead, on the real application started in this process as the
// program starts it, used with the mouse: each row's screen or page, the Dropbox question, a
// computer added by its address, the look of the screens presented in stacks of their own and the
// feedback mail.
#include "app/ReelcastApplication.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/UIDeviceQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "helperlink/SavedRemote.h"
#include "helperlink/SavedRemotes.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "screens/LoggingViewController.h"
#include "screens/SavedViewController.h"
#include "screens/SettingsViewController.h"
#include "screens/WebViewController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/RecordingMailComposer.h"
#include "support/ScreenshotWriter.h"
#include "support/app/SettingsScreenTest.h"
#include "support/UserDriver.h"

#include <QDir>
#include <QPointer>
#include <QTest>


// Every slot runs on SettingsScreenTest's shared application. setUp runs once in initTestCase,
// reset runs after each test, and tearDown runs at the end. Tests open the settings screen and act
// on it by row title.
class TestSettingsRowDestinations : public SettingsScreenTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { tearDown(); }
    void cleanup() { reset(); }
    void rowsOpenTheirScreens_data();
    void rowsOpenTheirScreens();
    void openFromDropboxLeavesAndAsksForTheLink();
    void addedComputerShowsOnTheComputersList();
    void ownStacksLookLikeTheMainOneAndGoWhenClosed_data();
    void ownStacksLookLikeTheMainOneAndGoWhenClosed();
    void feedbackMailCarriesTheHelperInformation();

private:
    static QColor brightestTitlePixel(NavigationBar *bar);
};

void TestSettingsRowDestinations::initTestCase()
{
    // Set before setUp, so it is already in place when the application starts. The page column's
    // endings are then checked against the addresses the web screen loads.
    NoInterfaceWebViewController::setResourceRootForTesting(QStringLiteral(REELCAST_SITE_ROOT));
    setUp();
}

// One row per table row that opens something. The columns are the row's title, the class expected
// in front afterwards and, for the web screen only, the end of the loaded page's address. A null
// page skips the address check, and three rows expect the same unavailable page.
void TestSettingsRowDestinations::rowsOpenTheirScreens_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("screen"); // the class in front afterwards
    QTest::addColumn<QString>("page");   // for the web page screen: the end of the page's address

    QTest::newRow("admin") << "Administrator Login" << "AdminViewController" << QString();
    QTest::newRow("setup") << "Setup Instructions" << "SetupInstructionsVC" << QString();
    QTest::newRow("sharing") << "Opening files from Dropbox" << "WebViewController" << "Reelcast_Site/reelcast-sharing.htm";
    QTest::newRow("help") << "Help..." << "WebViewController" << "Reelcast_Site/help.htm";
    QTest::newRow("facebook") << "Follow us on Facebook" << "WebViewController" << "Reelcast_Site/facebook.htm";
    QTest::newRow("forum") << "View forum" << "WebViewController" << "unavailable.htm";
    QTest::newRow("newsletter") << "Newsletter" << "WebViewController" << "unavailable.htm";
    QTest::newRow("manual") << "Add computer manually" << "SavedViewController" << QString();
    QTest::newRow("stream") << "Open internet stream" << "NetworkLinkController" << QString();
    QTest::newRow("gestures") << "Gestures" << "GesturesViewController" << QString();
    QTest::newRow("statistics") << "Anonymous Statistics" << "AnalyticsOptOutController" << QString();
    QTest::newRow("other apps") << "More Quellmoor Applications" << "WebViewController" << "unavailable.htm";
    QTest::newRow("about") << "About Quellmoor Software" << "WebViewController" << "Reelcast_Site/about.htm";
    QTest::newRow("credits") << "Credits" << "WebViewController" << "Reelcast_Site/credit.htm";
    QTest::newRow("logs") << "View logs" << "LoggingViewController" << QString();
    QTest::newRow("crash info") << "Set crash info" << "QSCrashReportUI" << QString();
    QTest::newRow("connection test") << "Server connection test" << "DebugViewController" << QString();
}

// A public-mode remote ("1") and the debugging default are set first, so the Admin and Debugging
// rows exist and every data row can be tapped.
void TestSettingsRowDestinations::rowsOpenTheirScreens()
{
    QFETCH(QString, row);
    QFETCH(QString, screen);
    QFETCH(QString, page);
    makeRemote(QStringLiteral("1"));
    NSUserDefaultsQS::setBool(true, SettingsViewController::DebuggingKey);
    openSettings();
    QVERIFY(tap(row));
    // Waits until some screen other than settings is in front. Its class is compared by
    // meta-object name, and it must finish appearing before the page or state checks run.
    QTRY_VERIFY(frontScreen() && frontScreen() != &settings());
    QCOMPARE(QString::fromLatin1(frontScreen()->metaObject()->className()), screen);
    QTRY_VERIFY(frontScreen()->isAppeared());
    if (!page.isNull()) {
        auto *web = qobject_cast<WebViewController *>(frontScreen());
        // Polls because the page loads after the screen appears; the failure message prints the
        // address that was actually loaded.
        QTRY_VERIFY2(web->currentUrl().toString().endsWith(page), qPrintable(web->currentUrl().toString()));
    }
    if (screen == QLatin1String("SavedViewController")) {
        // A new computer, typed in at once.
        QVERIFY(!SavedViewController::sharedInstance().remote());
        QTRY_VERIFY(SavedViewController::sharedInstance().isEditing());
    }
    // The log screen must carry the current remote's helper info. A current remote exists here
    // because makeRemote ran at the top.
    if (screen == QLatin1String("LoggingViewController"))
        QCOMPARE(LoggingViewController::sharedInstance().additionalHelperInfo(),
                 CentralAccessFactory::sharedFactory().currentRemote()->helperInfo());
}

// The Dropbox row pushes no screen. Instead an alert titled like the row appears, the main stack
// keeps its single screen and settings stops counting as appeared. The alert is cancelled so the
// next test starts without it.
void TestSettingsRowDestinations::openFromDropboxLeavesAndAsksForTheLink()
{
    openSettings();
    QVERIFY(tap(QStringLiteral("Open from Dropbox")));
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    QCOMPARE(AlertView::visibleAlerts().constFirst()->title(), QStringLiteral("Open from Dropbox"));
    QCOMPARE(main()->viewControllers().size(), 1);
    QVERIFY(!settings().isAppeared());
    pressAlertButton(QStringLiteral("Open from Dropbox"), QStringLiteral("Cancel"));
}

// How a person adds a helper by its address: typed into the editor, saved, then listed.
void TestSettingsRowDestinations::addedComputerShowsOnTheComputersList()
{
    openSettings();
    QVERIFY(tap(QStringLiteral("Add computer manually")));
    SavedViewController &editor = SavedViewController::sharedInstance();
    QTRY_VERIFY(editor.isAppeared() && editor.isEditing());
    QVERIFY(UserDriver::click(editor.nameField()));
    UserDriver::type(QStringLiteral("Study"));
    QVERIFY(UserDriver::click(editor.ipField()));
    UserDriver::type(QStringLiteral("127.0.0.1:54341"));
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Save"))));
    // Saving ends editing. Done then closes the editor, and settings must be back in front before
    // leaving for the computers list, where a "Study" cell must show up.
    QTRY_VERIFY(!editor.isEditing());
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Done"))));
    QTRY_VERIFY(settings().isAppeared());
    leaveSettings();
    QTRY_VERIFY(UserDriver::cell(QStringLiteral("Study")));
    // Stored with its address, for the next start.
    QStringList stored;
    for (const SavedRemote &remote : CentralAccessFactory::sharedFactory().savedRemotes()->remotes())
        stored << remote.name + QLatin1Char('@') + remote.host;
    QVERIFY2(stored.contains(QStringLiteral("Study@http://127.0.0.1:54341")), qPrintable(stored.join(QLatin1Char(','))));
}

// A screen presented in a stack of its own gets a stack with the main stack's bar (its title
// white on the dark bar, like every other screen's), and that stack goes when the screen is
// closed: the shared screens live on, their stacks do not pile up.
void TestSettingsRowDestinations::ownStacksLookLikeTheMainOneAndGoWhenClosed_data()
{
    // Two rows whose screens open in a stack of their own. The columns are the title that both the
    // screen and the stack's bar must show, and the bar button that closes the screen.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("close"); // the bar button that closes it
    QTest::newRow("saved remote editor") << "Add computer manually" << "Saved Remote" << "Cancel";
    QTest::newRow("internet streams") << "Open internet stream" << "Open internet stream" << "Done";
}

// Runs at phone size and then at tablet size within one test. The count of QSNavigationController
// children under the main stack is taken once, before either pass, and must come back to that
// count after each close.
void TestSettingsRowDestinations::ownStacksLookLikeTheMainOneAndGoWhenClosed()
{
    QFETCH(QString, row);
    QFETCH(QString, title);
    QFETCH(QString, close);
    const qsizetype stacksBefore = main()->findChildren<QSNavigationController *>().size();
    for (const QSize &size : {ScreenshotWriter::Phone, ScreenshotWriter::Tablet}) {
        application_->window()->resize(size);
        openSettings();
        const QColor mainTitle = brightestTitlePixel(main()->navigationBar());
        // qGray runs from 0 to 255, so over 230 means near white. The main bar's own title must
        // pass this before the new stack's bar is judged by the same mark.
        QVERIFY2(qGray(mainTitle.rgb()) > 230, qPrintable(mainTitle.name()));
        QVERIFY(tap(row));
        QTRY_VERIFY(frontScreen() && frontScreen() != &settings() && frontScreen()->isAppeared());
        Screen *screen = frontScreen();
        QCOMPARE(screen->title(), title);
        // A QPointer becomes null once the stack is destroyed, which the close check below depends
        // on. The stack must be the screen's parent and must not be the main stack.
        QPointer<QSNavigationController> stack = qobject_cast<QSNavigationController *>(screen->parentScreen());
        QVERIFY(stack);
        QVERIFY(stack != main());
        QCOMPARE(stack->navigationBar()->titleLabel()->text(), title);
        // Drawn as the main stack draws its title.
        const QColor shown = brightestTitlePixel(stack->navigationBar());
        QVERIFY2(qGray(shown.rgb()) > 230, qPrintable(shown.name()));
        QCOMPARE(stack->navigationBar()->barStyle(), main()->navigationBar()->barStyle());
        const QString suffix = size == ScreenshotWriter::Phone ? QStringLiteral("-phone") : QStringLiteral("-tablet");
        // File names drop the spaces from the title. For example, "Open internet stream" at phone
        // size is saved as OwnStack-Openinternetstream-phone.png.
        QVERIFY(application_->window()->grab().save(QDir(ScreenshotWriter::folder())
                                                        .filePath(QStringLiteral("OwnStack-") + QString(title).remove(QLatin1Char(' '))
                                                                  + suffix + QStringLiteral(".png"))));

        QVERIFY(UserDriver::click(UserDriver::button(close)));
        QTRY_VERIFY(settings().isAppeared());
        // Both the screen's disappearance and the stack's deletion are polled, since deletion can
        // come later in the event loop. The screen pointer is still read here, and only the stack
        // is watched for deletion.
        QTRY_VERIFY(!screen->isAppeared());
        QTRY_VERIFY2(stack.isNull(), "the stack outlived its presentation");
        QCOMPARE(main()->findChildren<QSNavigationController *>().size(), stacksBefore);
        leaveSettings();
    }
}

// The recording composer collects what the feedback row composes. One tap must yield exactly one
// plain-text draft addressed to the single fixed recipient.
void TestSettingsRowDestinations::feedbackMailCarriesTheHelperInformation()
{
    RecordingMailComposer composer;
    openSettings();
    // The information carries the time to the second: the tap falls between these two.
    const QString infoBefore = UIDeviceQS::appInfo(CentralAccessFactory::sharedFactory().storedHelperInfo());
    QVERIFY(tap(QStringLiteral("Email me with feedback...")));
    QTRY_COMPARE(composer.drafts.size(), 1);
    const QString infoAfter = UIDeviceQS::appInfo(CentralAccessFactory::sharedFactory().storedHelperInfo());
    const MailDraft draft = composer.drafts.constFirst();
    QCOMPARE(draft.recipients, QStringList{QStringLiteral("feedback@quellmoor.com")});
    QCOMPARE(draft.subject, QStringLiteral("Feedback on Reelcast"));
    QVERIFY(!draft.html);
    QVERIFY2(draft.body.startsWith(QStringLiteral("Hi Quellmoor,\n\n\n\n\n\n")), qPrintable(draft.body));
    // The body is a fixed greeting followed by six newlines, then the app info. What follows must
    // equal the info computed just before or just after the tap, so a change of second during the
    // tap still passes.
    const QString info = draft.body.mid(QStringLiteral("Hi Quellmoor,\n\n\n\n\n\n").size());
    QVERIFY2(info == infoBefore || info == infoAfter, qPrintable(info + QStringLiteral("\n---\n") + infoAfter));
}

// The brightest pixel of the bar's title as the bar draws it: the text's own colour on a dark bar.
QColor TestSettingsRowDestinations::brightestTitlePixel(NavigationBar *bar)
{
    // Grabs the bar as drawn and clips the title label's rectangle to the image, so the loops
    // never read outside it. If the rectangle is empty, the loops do nothing and black is
    // returned.
    const QImage picture = bar->grab().toImage();
    const QRect title = bar->titleLabel()->geometry() & picture.rect();
    // Starts from black and replaces it only on a strictly higher grey level, so the first of
    // several equally bright pixels wins.
    QColor brightest(Qt::black);
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            if (qGray(picture.pixel(x, y)) > qGray(brightest.rgb()))
                brightest = picture.pixelColor(x, y);
    return brightest;
}

QTEST_MAIN(TestSettingsRowDestinations)
#include "tst_SettingsRowDestinations.moc"
