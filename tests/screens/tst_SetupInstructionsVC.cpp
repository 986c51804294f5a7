/*
 * Tests the set-up instructions screen outside the full application, shown over a ScreenHarness
 * window. Before each test, init installs fresh synced stores, an in-memory keychain and a local
 * HTTP server, and writes the server's address under ServiceAddressKey so the screen's requests
 * reach it; cleanup resets the shared screen and removes them again. ListedAddressBook stands in
 * for the system address book for as long as a test holds one. The tests cover the offer's text
 * and layout, the fade between the offer and the e-mail panel, keyboard use, the address rules,
 * the request and the later success report, a missing service, the people picker and image
 * overrides.
 */
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/PersistentUserDefaults.h"
#include "foundation/WidgetAlertPresenter.h"
#include "platform/AddressBook.h"
#include "platform/MemoryKeychainStore.h"
#include "platform/MainThread.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PeoplePickerListScreen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "screens/SetupInstructionsVC.h"
#include "screens/SetupStrings.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/style/GroupStyler.h"
#include "screens/style/GroupTableViewCell.h"
#include "screens/style/ReelcastIcons.h"
#include "screens/style/UIViewReelcastStyling.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/RecordingAnalytics.h"
#include "support/ScreenHarness.h"
#include "support/ScreenshotWriter.h"
#include "support/SyncedStoresFixture.h"
#include "support/UserDriver.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <optional>

namespace {
// An address book that answers at once (on the next turn of the main loop) with what it holds.
class ListedAddressBook final : public AddressBook
{
public:
    // The constructor installs the book and the destructor removes it. A test therefore keeps one
    // as a local for as long as the screen should see it, and two must not live at once.
    explicit ListedAddressBook(const AddressBookListing &listing)
        : listing_(listing)
    {
        AddressBook::install(this);
    }
    ~ListedAddressBook() override { AddressBook::install(nullptr); }
    // The probe only says whether the book is available and never passes on the people. The answer
    // is posted to the main loop, so, like a real reply, it arrives after probe has returned.
    void probe(Handler handler) override
    {
        runOnMain([handler, available = listing_.isAvailable()] {
            handler(available ? AddressBookListing::available() : AddressBookListing::unavailable(QStringLiteral("none")));
        });
    }
    // The listing is copied into the posted call, so the answer does not depend on this object
    // outliving the call.
    void readPeople(Handler handler) override
    {
        runOnMain([handler, listing = listing_] { handler(listing); });
    }

private:
    AddressBookListing listing_;
};

// A plain single-colour image, used to write override pictures whose pixels can be recognised
// later.
QImage filled(const QColor &colour, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}
} // namespace

class tst_SetupInstructionsVC : public QObject
{
    Q_OBJECT

private slots:
    // The application's pictures, so that the screenshots show the screen as the application does.
    void initTestCase() { ReelcastIcons::install(); }
    // Each test gets fresh stores and a fresh server. The service address can only be written once
    // the server exists, because the URL comes from it.
    void init()
    {
        stores.emplace();
        KeychainStore::setSecrets(&secrets);
        server.emplace();
        NSUserDefaultsQS::setObject(server->url(QStringLiteral("/")).toString(), SetupInstructionsVC::ServiceAddressKey);
    }
    // The shared screen is reset first, while its stores and server are still there, and the rest
    // is taken down in the reverse order of init. The navigation bar's appearance is cleared
    // because the picker test styles it globally.
    void cleanup()
    {
        SetupInstructionsVC::resetForTesting();
        NavigationBar::appearance() = {};
        server.reset();
        KeychainStore::setSecrets(nullptr);
        stores.reset();
    }

    void offerReadsAsWritten_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(375, 667);
        QTest::newRow("tablet") << QSize(1024, 768);
    }
    void offerReadsAsWritten()
    {
        QFETCH(QSize, size);
        RecordingAnalytics analytics;
        ScreenHarness harness(size);
        // present() shows the shared screen over the harness and waits until it has appeared.
        SetupInstructionsVC &screen = present(harness);
        QCOMPARE(screen.welcomeLabel()->text(), QStringLiteral("Welcome to Reelcast"));
        QCOMPARE(screen.linkLabel()->text(), SetupStrings::linkAddress());
        QCOMPARE(SetupStrings::firstLine(), QStringLiteral("To use Reelcast, you'll need to run the helper on your PC or "
                                                           "Mac.\n\nYou can download the setup helper from:"));
        QCOMPARE(rowTitle(screen, 0), QStringLiteral("Yes, Send me details"));
        QCOMPARE(rowTitle(screen, 1), QStringLiteral("No thanks, skip this"));
        QVERIFY(screen.offerView()->isVisible());
        // The e-mail panel may not exist yet at this point, so a null panel also counts as not
        // shown.
        QVERIFY(!screen.emailView() || !screen.emailView()->isVisible());
        // Each panel logs its own screen name when shown. The e-mail name is checked after the
        // first row has been tapped.
        QVERIFY(analytics.screens().contains(QStringLiteral("SetupInstructionsVC")));
        QVERIFY(harness.screenshot(QStringLiteral("SetupInstructionsVC")));

        tapRow(screen, 0);
        QVERIFY(screen.emailView()->isVisible());
        // The offer hides only once it has faded, so this check is retried.
        QTRY_VERIFY(!screen.offerView()->isVisible());
        QVERIFY(analytics.screens().contains(QStringLiteral("SetupInstructionsVC-Email")));
        QVERIFY(screen.emailCheckbox()->isVisible());
        QVERIFY(harness.screenshot(QStringLiteral("SetupInstructionsVC-Email")));
        QTest::mouseClick(screen.cancelButton(), Qt::LeftButton);
        QVERIFY(screen.offerView()->isVisible());
        QTRY_VERIFY(!screen.emailView()->isVisible());
    }

    // The two choices are one group of rows: plates with a rounded top on the first and a rounded
    // bottom on the last, drawn by the group styler; the heading's rule is the set-up line picture
    // across the panel.
    void offerChoicesAreAGroup_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(375, 667);
        QTest::newRow("tablet") << QSize(1024, 768);
    }
    void offerChoicesAreAGroup()
    {
        QFETCH(QSize, size);
        ScreenHarness harness(size);
        SetupInstructionsVC &screen = present(harness);
        // The rounded plates come from the table's styler, so it must be a GroupStyler.
        QVERIFY(std::dynamic_pointer_cast<GroupStyler>(screen.table()->styler()));
        auto *yes = dynamic_cast<GroupTableViewCell *>(screen.table()->cellForRowAtIndexPath(IndexPath(0, 0)));
        auto *skip = dynamic_cast<GroupTableViewCell *>(screen.table()->cellForRowAtIndexPath(IndexPath(0, 1)));
        QVERIFY(yes && skip);
        QVERIFY(yes->isVisible() && skip->isVisible());
        // The first row shows only its top rounding and the last only its bottom rounding, which
        // makes the two rows read as one plate.
        QVERIFY(!yes->topRound()->isHidden() && yes->bottomRound()->isHidden());
        QVERIFY(skip->topRound()->isHidden() && !skip->bottomRound()->isHidden());
        QCOMPARE(yes->textLabel()->text(), QStringLiteral("Yes, Send me details"));
        QCOMPARE(yes->textLabel()->textColor(), SetupStrings::actionColour());
        QCOMPARE(skip->textLabel()->textColor(), QColor(Qt::white));
        QCOMPARE(yes->imageView()->image().name(), QStringLiteral("send.png"));

        ImageView *line = nullptr;
        for (ImageView *candidate : screen.offerView()->findChildren<ImageView *>())
            if (candidate->image().name() == QStringLiteral("setupLine.png"))
                line = candidate;
        QVERIFY(line);
        QVERIFY(line->isVisible());
        QVERIFY(!line->image().isNull());
        // The rule spans the panel minus a side margin of 60 at widths of 768 and over, or 20
        // otherwise. One pixel is allowed for rounding. For an offer panel 375 wide this means at
        // least 375 − 40 − 1 = 334.
        const int margin = size.width() >= 768 ? 60 : 20;
        QVERIFY2(line->width() >= screen.offerView()->width() - 2 * margin - 1, qPrintable(QString::number(line->width())));
        QVERIFY(line->height() >= 1);
        // The rule lies between the screen's title and the first line of text.
        QVERIFY(line->mapTo(screen.view(), QPoint(0, 0)).y() > screen.welcomeLabel()->geometry().bottom());
        QVERIFY(harness.screenshot(QStringLiteral("SetupInstructionsVC-Group")));
    }

    // The two choices are the plate: its first row at its top, its last at its bottom, with no
    // empty heading above them, right under the question; when the screen is opened and when the
    // e-mail panel gives way to it again.
    void choicesStandRightUnderTheQuestion_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(375, 667);
        QTest::newRow("800x700") << QSize(800, 700);
        QTest::newRow("tablet") << QSize(1024, 768);
    }
    void choicesStandRightUnderTheQuestion()
    {
        QFETCH(QSize, size);
        ScreenHarness harness(size);
        SetupInstructionsVC &screen = present(harness);
        const QString question = QStringLiteral("Would you like to receive the link and complete instructions by email?");
        Label *questionLabel = nullptr;
        for (Label *label : screen.offerView()->findChildren<Label *>())
            if (label->text() == question)
                questionLabel = label;
        QVERIFY(questionLabel);
        const QString tag = QString(QTest::currentDataTag());
        // First, the two rows together must cover the table's whole rect exactly, which leaves no
        // room for an empty heading or footer. Second, the table must start 10 to 30 pixels below
        // the question's bottom edge.
        const auto check = [&](const QString &when) {
            ClassyTable *table = screen.table();
            QRect rows;
            for (int row = 0; row < 2; ++row) {
                TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(0, row));
                QVERIFY(cell && cell->isVisible());
                rows |= QRect(cell->mapTo(table, QPoint(0, 0)), cell->size());
            }
            QVERIFY2(rows == table->rect(), qPrintable(QStringLiteral("%1: the rows fill %2,%3 %4x%5 of the %6x%7 plate")
                                                            .arg(when)
                                                            .arg(rows.x())
                                                            .arg(rows.y())
                                                            .arg(rows.width())
                                                            .arg(rows.height())
                                                            .arg(table->width())
                                                            .arg(table->height())));
            const int gap = table->mapTo(screen.view(), QPoint(0, 0)).y()
                - questionLabel->mapTo(screen.view(), QPoint(0, questionLabel->height())).y();
            QVERIFY2(gap >= 10 && gap <= 30, qPrintable(QStringLiteral("%1: the choices start %2 under the question").arg(when).arg(gap)));
        };
        check(QStringLiteral("opened"));
        // A QVERIFY failing inside the lambda returns only from the lambda, so the test stops here
        // on that failure.
        if (QTest::currentTestFailed())
            return;
        // write() returns the path it wrote to, so an empty result means no screenshot.
        QVERIFY(!ScreenshotWriter::write(harness.window(), QStringLiteral("SetupInstructionsVC-choices"), size, tag).isEmpty());
        tapRow(screen, 0);
        QTRY_VERIFY(screen.emailView() && screen.emailView()->isVisible() && !screen.offerView()->isVisible());
        QTest::mouseClick(screen.cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(screen.offerView()->isVisible() && !screen.emailView()->isVisible());
        check(QStringLiteral("back from the e-mail panel"));
        QVERIFY(!ScreenshotWriter::write(harness.window(), QStringLiteral("SetupInstructionsVC-choices-back"), size, tag).isEmpty());
    }

    // The offer and the e-mail panel fade into each other over 0.3 s, both shown meanwhile; the one
    // that ends transparent then hides. Skipping changes at once.
    void panelsFadeIntoEachOther_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(375, 667);
        QTest::newRow("tablet") << QSize(1024, 768);
    }
    void panelsFadeIntoEachOther()
    {
        QFETCH(QSize, size);
        // Phones are taken to be any width under 768. There the e-mail panel also covers the
        // title.
        const bool phone = size.width() < 768;
        FakeClock clock;
        // The scheduler runs its timers from the fake clock, so the fade only moves forward when
        // advance() is called.
        FakeScheduler scheduler(clock);
        ScreenHarness harness(size);
        SetupInstructionsVC &screen = present(harness);
        // The harness turns animations off; this test steps through one on the fake clock.
        Animations::setEnabled(true);
        QCOMPARE(screen.offerView()->alpha(), 1.0);
        tapRow(screen, 0);
        QVERIFY(screen.emailView() && screen.emailView()->isVisible());
        QVERIFY(screen.offerView()->isVisible());
        // Just after the tap, both panels are shown and the incoming one is still mostly
        // transparent.
        QVERIFY(screen.emailView()->alpha() < 0.5);
        // The e-mail panel lies over the offer (and over the title on a phone).
        QCOMPARE(screen.emailView()->geometry().top() <= screen.welcomeLabel()->geometry().top(), phone);
        QVERIFY(screen.emailView()->geometry().intersects(screen.offerView()->geometry()));

        // 150 ms is halfway through the 300 ms fade, so both panels are partly transparent and
        // both still shown.
        scheduler.advance(150);
        QVERIFY2(screen.offerView()->alpha() > 0 && screen.offerView()->alpha() < 1,
                 qPrintable(QString::number(screen.offerView()->alpha())));
        QVERIFY(screen.emailView()->alpha() > 0 && screen.emailView()->alpha() < 1);
        QVERIFY(screen.offerView()->isVisible() && screen.emailView()->isVisible());
        // The panel coming takes the clicks while the other fades.
        QVERIFY(UserDriver::onTop(screen.sendButton()));
        scheduler.advance(200);
        // 350 ms in all is past the 300 ms fade. Handling events lets the end of the fade run,
        // which hides the panel that is now transparent.
        QCoreApplication::processEvents();
        QCOMPARE(screen.emailView()->alpha(), 1.0);
        // On a phone the title fades out with the offer; on a tablet it stays.
        QCOMPARE(screen.welcomeLabel()->alpha(), phone ? 0.0 : 1.0);
        QVERIFY(!screen.offerView()->isVisible());
        QVERIFY(screen.emailView()->isVisible());

        // Cancel fades back.
        QTest::mouseClick(screen.cancelButton(), Qt::LeftButton);
        QVERIFY(screen.offerView()->isVisible() && screen.emailView()->isVisible());
        scheduler.advance(150);
        QVERIFY(screen.offerView()->alpha() > 0 && screen.offerView()->alpha() < 1);
        QVERIFY(UserDriver::onTop(screen.table()->cellForRowAtIndexPath(IndexPath(0, 1))));
        scheduler.advance(200);
        QCoreApplication::processEvents();
        QCOMPARE(screen.offerView()->alpha(), 1.0);
        QCOMPARE(screen.welcomeLabel()->alpha(), 1.0);
        QVERIFY(!screen.emailView()->isVisible());

        // Skipping is not animated: the offer stays as it is while the screen goes.
        tapRow(screen, 1);
        QCOMPARE(screen.offerView()->alpha(), 1.0);
        QVERIFY(!screen.emailView()->isVisible());
        Animations::setEnabled(false);
    }

    // From the keyboard: the choices have the keys at once, the arrow's row shows the pressed plate,
    // Return picks it; Escape goes back from the e-mail panel, then leaves as the skip row does.
    void keyboardLeadsThroughTheOffer()
    {
        ScreenHarness harness(QSize(375, 667));
        SetupInstructionsVC &screen = present(harness);
        QTRY_VERIFY(screen.table()->hasFocus());
        UserDriver::key(Qt::Key_Down);
        // The table has the focus as soon as the screen appears, so the first Down selects the
        // first row.
        QCOMPARE(screen.table()->indexPathForSelectedRow(), IndexPath(0, 0));
        auto *yes = dynamic_cast<GroupTableViewCell *>(screen.table()->cellForRowAtIndexPath(IndexPath(0, 0)));
        QVERIFY(yes);
        // The selected row shows its pressed middle picture, as a row does under the mouse.
        QVERIFY(!yes->centralStateImage()->isHidden());
        QCOMPARE(yes->centralStateImage()->image().name(), QStringLiteral("GRMidPressed.png"));
        UserDriver::key(Qt::Key_Return);
        QTRY_VERIFY(screen.emailView() && screen.emailView()->isVisible());
        QTRY_VERIFY(screen.emailField()->lineEdit()->hasFocus());
        QTRY_VERIFY(!screen.offerView()->isVisible());

        UserDriver::key(Qt::Key_Escape);
        QTRY_VERIFY(screen.offerView()->isVisible() && !screen.emailView()->isVisible());
        QVERIFY(screen.presentingScreen());
        QTRY_VERIFY(screen.table()->hasFocus());
        // Escape from the e-mail panel only goes back to the offer and does not count as having
        // seen the set-up page. The second Escape leaves like skipping and sets the flag.
        QVERIFY(!SetupInstructionsVC::haveSeenSetupPage());
        UserDriver::key(Qt::Key_Escape);
        QTRY_VERIFY(!screen.presentingScreen());
        QVERIFY(SetupInstructionsVC::haveSeenSetupPage());
    }

    void skipSetsTheFlagAndCloses()
    {
        ScreenHarness harness(QSize(375, 667));
        SetupInstructionsVC &screen = present(harness);
        tapRow(screen, 1);
        QVERIFY(SetupInstructionsVC::haveSeenSetupPage());
        QTRY_VERIFY(!screen.presentingScreen());
        // Skipping sends nothing to the service.
        QVERIFY(server->requests.isEmpty());
    }

    void addressRules_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("addressBook");
        QTest::addColumn<QString>("message");
        const QString notValid = QStringLiteral(
            "That doesn't look like a valid email address.\n\n(Just tap the skip button to skip this entirely.)");
        QTest::newRow("blank, with an address book") << QString() << true
                               << QStringLiteral("It looks like your email is blank. Please enter your email address, "
                                                 "or use the find icon to find it in your address book.\n\nOr just "
                                                 "tap the skip button to skip this entirely.");
        // No find icon shows, so the message does not point at it.
        QTest::newRow("blank, without an address book") << QString() << false
                               << QStringLiteral("It looks like your email is blank. Please enter your email address."
                                                 "\n\nOr just tap the skip button to skip this entirely.");
        QTest::newRow("plus before anything else") << QStringLiteral("a+") << false
                                                   << QStringLiteral("Annoyingly, my ruby on rails server can't "
                                                                     "handle the plus sign. Sorry");
        QTest::newRow("plus in a long address") << QStringLiteral("ann+news@example.com") << false
                                                << QStringLiteral("Annoyingly, my ruby on rails server can't handle "
                                                                  "the plus sign. Sorry");
        QTest::newRow("7 characters") << QStringLiteral("a@b.com") << false << notValid;
        QTest::newRow("8 characters") << QStringLiteral("ab@c.com") << false << notValid;
        QTest::newRow("10 without @") << QStringLiteral("annexample") << false << notValid;
        QTest::newRow("11 without .") << QStringLiteral("ann@example") << false << notValid;
        QTest::newRow("11 with both") << QStringLiteral("an@exam.com") << false << QString();
    }
    void addressRules()
    {
        QFETCH(QString, address);
        QFETCH(bool, addressBook);
        QFETCH(QString, message);
        // The book is installed before the screen is presented, so the probe made when the e-mail
        // panel appears gets this answer.
        ListedAddressBook book(addressBook ? AddressBookListing::available() : AddressBookListing::unavailable("none"));
        WidgetAlertPresenter alerts;
        ScreenHarness harness(QSize(375, 667));
        SetupInstructionsVC &screen = present(harness);
        tapRow(screen, 0);
        // The find button's visibility follows the probe's answer, which comes on a later turn of
        // the event loop.
        QTRY_COMPARE(screen.contactsButton()->isVisible(), addressBook);
        QTest::keyClicks(screen.emailField()->lineEdit(), address);
        QTest::mouseClick(screen.sendButton(), Qt::LeftButton);
        // An accepted address sends exactly one request and ends with the "Request Sent" alert.
        if (message.isEmpty()) {
            QTRY_COMPARE(server->requests.size(), 1);
            QTRY_VERIFY(!AlertView::visibleAlerts().isEmpty());
            QCOMPARE(AlertView::visibleAlerts().first()->title(), QStringLiteral("Request Sent"));
            return;
        }
        QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView *alert = AlertView::visibleAlerts().first();
        QCOMPARE(alert->title(), QStringLiteral("Please check your email"));
        QCOMPARE(alert->message(), message);
        QCOMPARE(alert->buttonTitles(), QStringList{QStringLiteral("Ok")});
        // Waits briefly so that a request sent in spite of the refusal would have reached the
        // server by the next check.
        QTest::qWait(50); // proves that nothing is sent
        QVERIFY(server->requests.isEmpty());
        QVERIFY(screen.emailView()->isVisible());
    }

    void requestAgainstTheService_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("500") << 500 << false;
    }
    void requestAgainstTheService()
    {
        QFETCH(int, status);
        QFETCH(bool, ticked);
        // The server's reply status is set before anything is sent. The 200 row ticks the
        // newsletter box and the 500 row leaves it clear.
        server->setStatus(status);
        LogCapture log;
        RecordingAnalytics analytics;
        WidgetAlertPresenter alerts;
        ScreenHarness harness(QSize(375, 667));
        SetupInstructionsVC &screen = present(harness);
        tapRow(screen, 0);
        // The apostrophe checks that the address comes back unchanged once the query is fully
        // decoded.
        QTest::keyClicks(screen.emailField()->lineEdit(), QStringLiteral("ann.o'neil@example.com"));
        if (ticked)
            QTest::mouseClick(screen.emailCheckbox(), Qt::LeftButton);
        QTest::mouseClick(screen.sendButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requests.size(), 1);
        // The server records only the request's path and query, so a scheme and host are put in
        // front to parse it as a URL.
        const QUrl sent(QString::fromLatin1("http://x" + server->requests.first().path));
        QCOMPARE(sent.path(), QStringLiteral("/setup_request/create"));
        const QUrlQuery query(sent);
        QCOMPARE(query.queryItemValue(QStringLiteral("application")), QStringLiteral("reelcast-free"));
        QCOMPARE(query.queryItemValue(QStringLiteral("udid"), QUrl::FullyDecoded), PersistentUserDefaults::qsDeviceId());
        QCOMPARE(query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded), QStringLiteral("ann.o'neil@example.com"));
        // subscribe is "1" only when the box was ticked.
        QCOMPARE(query.queryItemValue(QStringLiteral("subscribe")), ticked ? QStringLiteral("1") : QStringLiteral("0"));
        // Both flags are set once the request goes out, whatever the reply.
        QVERIFY(SetupInstructionsVC::haveSeenSetupPage());
        QVERIFY(NSUserDefaultsQS::boolForKey(QStringLiteral("QSDidRequestSetupHelp")));

        QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView *alert = AlertView::visibleAlerts().first();
        if (status == 200) {
            QCOMPARE(alert->title(), QStringLiteral("Request Sent"));
            QCOMPARE(alert->message(), QStringLiteral("Setup details should arrive by email shortly\n\nIf you don't get "
                                                      "details in 5 minutes, please check your spam filter, or just go "
                                                      "to:\n\n") + SetupStrings::linkAddress());
            // On success the screen closes. On failure the screen stays, with the offer panel
            // showing.
            QTRY_VERIFY(!screen.presentingScreen());
            QCOMPARE(analytics.eventNames(), (QStringList{QStringLiteral("requestedSetupEmail"),
                                                          QStringLiteral("requestedSetupEmail - succeeded")}));
        } else {
            QCOMPARE(alert->title(), QStringLiteral("Doh!"));
            QCOMPARE(alert->message(), QStringLiteral("We couldn't contact Quellmoor Software. Please either try again "
                                                      "later, or go to:\n\n") + SetupStrings::linkAddress());
            QVERIFY(screen.offerView()->isVisible());
            QVERIFY(screen.presentingScreen());
            QCOMPARE(analytics.eventNames(), (QStringList{QStringLiteral("requestedSetupEmail"),
                                                          QStringLiteral("requestedSetupEmail - failed")}));
        }
        // The log must never contain the address domain, which shows the e-mail address is kept
        // out of the log.
        for (const QString &line : log.allTexts())
            QVERIFY2(!line.contains(QStringLiteral("example.com")), qPrintable(line));
    }

    // setHaveSetupSuccesfullyShared marks the set-up as done, but reports it to the service only
    // if help was requested. A refused report (503) leaves the reported flag unset, so a later
    // call tries again. Once the 200 reply sets the flag, a further call sends nothing, so two
    // requests are made in all.
    void successIsReportedOnceAfterAHelpRequest()
    {
        // Without a help request a play reports nothing.
        SetupInstructionsVC::setHaveSetupSuccesfullyShared();
        QVERIFY(SetupInstructionsVC::haveSetupSuccesfully());
        QTest::qWait(50); // proves that nothing is sent
        QVERIFY(server->requests.isEmpty());

        NSUserDefaultsQS::setBool(true, QStringLiteral("QSDidRequestSetupHelp"));
        server->setStatus(503);
        SetupInstructionsVC::setHaveSetupSuccesfullyShared();
        QTRY_COMPARE(server->requests.size(), 1);
        QVERIFY(server->requests.first().path.startsWith("/setup_request/connected_succesfully?application=reelcast-free&udid="));
        QTest::qWait(50); // proves that a refused report is not taken as made
        QVERIFY(!NSUserDefaultsQS::boolForKey(QStringLiteral("QSHaveReportedSuccesfullSetup")));

        server->setStatus(200);
        SetupInstructionsVC::setHaveSetupSuccesfullyShared();
        QTRY_VERIFY(NSUserDefaultsQS::boolForKey(QStringLiteral("QSHaveReportedSuccesfullSetup")));
        SetupInstructionsVC::setHaveSetupSuccesfullyShared();
        QTest::qWait(50); // proves that the success is not reported twice
        QCOMPARE(server->requests.size(), 2);
    }

    void withoutAServiceTheHelpPagesAreOffered()
    {
        // An empty service address means no request can be made. The screen offers its help pages
        // instead and does not mark that help was requested.
        NSUserDefaultsQS::setObject(QString(), SetupInstructionsVC::ServiceAddressKey);
        WidgetAlertPresenter alerts;
        ScreenHarness harness(QSize(375, 667));
        SetupInstructionsVC &screen = present(harness);
        tapRow(screen, 0);
        QTest::keyClicks(screen.emailField()->lineEdit(), QStringLiteral("ann@example.com"));
        QTest::mouseClick(screen.sendButton(), Qt::LeftButton);
        QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView *alert = AlertView::visibleAlerts().first();
        QCOMPARE(alert->title(), QStringLiteral("Service unavailable"));
        QVERIFY(alert->buttonTitles().contains(QStringLiteral("Help")));
        QVERIFY(server->requests.isEmpty());
        QVERIFY(!NSUserDefaultsQS::boolForKey(QStringLiteral("QSDidRequestSetupHelp")));
    }

    void findButtonOpensThePicker_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(375, 667);
        QTest::newRow("tablet") << QSize(1024, 768);
    }
    void findButtonOpensThePicker()
    {
        QFETCH(QSize, size);
        // The application's bars, as the picker shows over the real application.
        UIViewReelcastStyling::styleReelcast();
        // Ann has two addresses and the other three people have one each, which gives five rows.
        // The nameless person, the 360-character name and the accented and Chinese name are the
        // awkward cases.
        ListedAddressBook book(AddressBookListing::available(
            {{"Ann Example", {"ann@example.com", "ann.home@example.org"}},
             {"", {"nobody@example.net"}},
             {QStringLiteral("Bartholomew ").repeated(30), {"bart@example.org"}},
             {QStringLiteral("Zo\u00eb \u4E2D\u6587"), {"zoe@example.org"}}}));
        ScreenHarness harness(size);
        SetupInstructionsVC &screen = present(harness);
        tapRow(screen, 0);
        QTRY_VERIFY(UserDriver::button(QStringLiteral("Find in address book")));
        Button *find = UserDriver::button(QStringLiteral("Find in address book"));
        QVERIFY(UserDriver::onTop(find));
        // Beside the address field, inside the panel.
        QVERIFY(find->geometry().left() >= screen.emailField()->geometry().right());
        QVERIFY(screen.emailView()->rect().contains(find->geometry()));
        QVERIFY(harness.screenshot(QStringLiteral("SetupInstructionsVC-Email-find")));

        // Escape leaves the picker with its rows shown, as it does before they come.
        QVERIFY(UserDriver::click(find));
        QTRY_VERIFY(UserDriver::cell(QStringLiteral("Ann Example")));
        UserDriver::key(Qt::Key_Escape);
        QTRY_VERIFY(!screen.presentedScreen());
        QVERIFY(UserDriver::click(find));
        QTRY_VERIFY(UserDriver::cell(QStringLiteral("Ann Example")));
        QVERIFY2(UserDriver::cell(QStringLiteral("nobody@example.net")), qPrintable(UserDriver::shownTexts()));
        QVERIFY(harness.screenshot(QStringLiteral("PeoplePicker")));
        // The person's second address has a row of its own.
        TableView *table = screen.picker()->listScreen()->tableView();
        QCOMPARE(table->numberOfRowsInSection(0), 5);
        // There is one row per address, in the listed order, so the second row is Ann's home
        // address.
        TableViewCell *home = table->cellForRowAtIndexPath(IndexPath(0, 1));
        QVERIFY(home);
        QCOMPARE(home->detailTextLabel()->text(), QStringLiteral("ann.home@example.org"));
        QVERIFY(UserDriver::click(home));
        QTRY_VERIFY(!screen.presentedScreen());
        QCOMPARE(screen.emailField()->text(), QStringLiteral("ann.home@example.org"));
        QVERIFY(screen.emailView()->isVisible());
    }

    void pickerSaysWhyItListsNothing_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        // "no people" has the probe answer yes and the list come back empty, with no detail line.
        // "unreadable" has the book report its reason, which is shown as the detail.
        QTest::newRow("no people") << true << QStringLiteral("No contacts with an email address") << QString();
        QTest::newRow("unreadable") << false << QStringLiteral("Your address book could not be read")
                                    << QStringLiteral("the address book did not open");
    }
    void pickerSaysWhyItListsNothing()
    {
        QFETCH(bool, available);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        // The probe says yes; the reading that follows finds nothing or fails.
        ListedAddressBook book(available ? AddressBookListing::available()
                                         : AddressBookListing::unavailable(QStringLiteral("the address book did not open")));
        ScreenHarness harness(QSize(375, 667));
        SetupInstructionsVC &screen = present(harness);
        tapRow(screen, 0);
        if (!available) {
            // The probe answered "unavailable": the button stays hidden; the picker still says why when opened.
            QCoreApplication::processEvents();
            QVERIFY(!screen.contactsButton()->isVisible());
        }
        // The find button is hidden in the unreadable case, so the picker is opened by calling
        // findContact directly.
        screen.findContact();
        QTRY_VERIFY(UserDriver::label(message));
        // The detail line shows only when there is a reason to give.
        QCOMPARE(screen.picker()->listScreen()->detailLabel()->isVisible(), !detail.isEmpty());
        QCOMPARE(screen.picker()->listScreen()->detailLabel()->text(), detail);
        UserDriver::key(Qt::Key_Escape);
        QTRY_VERIFY(!screen.presentedScreen());
    }

    void imagesMayBeOverridden()
    {
        QTemporaryDir dir;
        // The override files are named after the theme's pictures with "-override" added. They are
        // written into a temporary folder that is used as the image search folder.
        QVERIFY(filled(Qt::red, QSize(94, 47)).save(dir.filePath(QStringLiteral("EmailCancel-override.png"))));
        QVERIFY(filled(Qt::green, QSize(183, 47)).save(dir.filePath(QStringLiteral("EmailSendPressed-override.png"))));
        // The send button's own background is not one that may be overridden.
        QVERIFY(filled(Qt::blue, QSize(183, 47)).save(dir.filePath(QStringLiteral("EmailSend-override.png"))));
        // The search folders are set before the screen is shown and cleared only once the e-mail
        // page is visible, because its pictures are loaded when it is first shown.
        Image::setSearchFolders({dir.path()});
        ScreenHarness harness(QSize(375, 667));
        SetupInstructionsVC &screen = present(harness);
        // The email page, and its pictures, come with its first showing.
        tapRow(screen, 0);
        QTRY_VERIFY(screen.emailView() && screen.emailView()->isVisible());
        Image::setSearchFolders({});
        QCOMPARE(screen.cancelButton()->backgroundImage(Control::Normal).name(), QStringLiteral("EmailCancel-override.png"));
        QCOMPARE(screen.cancelButton()->backgroundImage(Control::Normal).pixels().pixelColor(40, 20), QColor(Qt::red));
        QCOMPARE(screen.sendButton()->backgroundImage(Control::Highlighted).pixels().pixelColor(40, 20), QColor(Qt::green));
        // The send button's normal background ignores its override file, so its pixel is not the
        // blue that was written.
        QVERIFY(screen.sendButton()->backgroundImage(Control::Normal).pixels().pixelColor(40, 20) != QColor(Qt::blue));
        // Without an override each is the theme's own picture.
        QVERIFY(!screen.cancelButton()->backgroundImage(Control::Highlighted).isNull());
        QCOMPARE(screen.cancelButton()->backgroundImage(Control::Highlighted).name(), QStringLiteral("EmailCancelPressed.png"));
        QCOMPARE(screen.emailCheckbox()->image(Control::Selected).name(), QStringLiteral("emailCheckSelected.png"));
    }

private:
    // Shows the shared screen over the harness's top screen without animation and waits for it to
    // appear. If it does not appear, this only warns, and the checks that follow fail instead.
    SetupInstructionsVC &present(ScreenHarness &harness)
    {
        SetupInstructionsVC &screen = SetupInstructionsVC::sharedInstance();
        harness.navigation()->topViewController()->presentScreen(&screen, false);
        if (!QTest::qWaitFor([&screen] { return screen.isAppeared(); }))
            qWarning("the set-up screen did not appear");
        return screen;
    }
    // Returns an empty string when the row has no cell.
    static QString rowTitle(SetupInstructionsVC &screen, int row)
    {
        TableViewCell *cell = screen.table()->cellForRowAtIndexPath(IndexPath(0, row));
        return cell ? cell->textLabel()->text() : QString();
    }
    // Clicks the centre of the row. A missing cell fails the QVERIFY, which returns only from this
    // helper.
    static void tapRow(SetupInstructionsVC &screen, int row)
    {
        TableViewCell *cell = screen.table()->cellForRowAtIndexPath(IndexPath(0, row));
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    }

    // Optional, so that init and cleanup can build and take down new stores and a new server
    // around each test. The in-memory keychain lives as long as the test object and is installed
    // in init.
    std::optional<SyncedStoresFixture> stores;
    MemoryKeychainStore secrets;
    std::optional<LocalHttpServer> server;
};

QTEST_MAIN(tst_SetupInstructionsVC)
#include "tst_SetupInstructionsVC.moc"
