// The set-up screen's find button and people picker on the real application, started in this
// process on a first start (so the set-up help comes up by itself), driven with the mouse and
// keyboard against a real Evolution Data Server on a private session bus: the pick fills the
// address field; Return picks and Escape and Cancel leave; odd contacts read sensibly; where no
// address-book service answers the button hides and the blank-address message leaves it out.
#include "app/ReelcastApplication.h"
#include "platform/EdsAddressBook.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Animations.h"
#include "platform/ui/PeoplePickerListScreen.h"
#include "platform/ui/PeoplePickerNavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "screens/SetupInstructionsVC.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSWindow.h"
#include "support/EdsSession.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
// The title of the offer's first row. Its cell being on screen is how the test knows the set-up
// help is showing.
const QString Yes = QStringLiteral("Yes, Send me details");
const QString Find = QStringLiteral("Find in address book");
const QString Ann = QStringLiteral("Ann Example");
const QString AnnAddress = QStringLiteral("ann@example.com");
const QByteArray AnnCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Example\r\nN:Example;Ann;;;\r\n"
                           "EMAIL;TYPE=WORK:ann@example.com\r\nEND:VCARD\r\n";
// This message and the next differ only in the sentence about the find icon. The test checks that
// the application shows the first when the address book has answered and the second when it has
// not.
const QString BlankWithFind = QStringLiteral("It looks like your email is blank. Please enter your email address, or use "
                                             "the find icon to find it in your address book.\n\nOr just tap the skip "
                                             "button to skip this entirely.");
const QString BlankWithoutFind = QStringLiteral("It looks like your email is blank. Please enter your email address.\n\n"
                                                "Or just tap the skip button to skip this entirely.");
} // namespace

// The slots run in the order declared and depend on each other. The first leaves the e-mail panel
// open and filled in, which the second clears and uses. The third adds contacts to the same
// address book. The last points the session bus at nothing, so it has to come last.
class tst_SetupContactPick : public QObject
{
    Q_OBJECT

private slots:
    // One application is started for all slots. The address-book service, its contacts and the
    // environment are prepared before the launch, so the application's first probe already sees
    // them.
    void initTestCase()
    {
        // The path of the contacts data comes from a compile-time define.
        session_ = std::make_unique<EdsSession>(QStringLiteral(REELCAST_EDS_CONTACTS));
        // started_ ends up false when the server cannot start or Ann's card cannot be added. The
        // three slots that need contacts then skip with the session's reason.
        started_ = session_->start();
        if (started_) {
            // The private bus address must be in the environment before the application starts, or
            // its address-book client would talk to the desktop's own session.
            session_->exportEnvironment();
            started_ = session_->addContacts(AnnCard);
        }
        // The program the application runs to reach the address book is also given through the
        // environment, and it too is set before launch.
        qputenv(qPrintable(EdsAddressBook::ProgramVariable), REELCAST_ADDRESS_BOOK_PROGRAM);
        // Created before the application and destroyed after it, so the application's stored data
        // lives only in this temporary folder for the whole run.
        root_ = std::make_unique<TempDataRoot>();
        // With animations off, screens change at once. The QTRY checks still allow for work that
        // is queued on the event loop.
        Animations::setEnabled(false);
        application_ = std::make_unique<ReelcastApplication>();
        application_->launch();
        QVERIFY(application_->window());
        // Phone size to match the "-phone.png" names that screenshot() writes.
        application_->window()->resize(ScreenshotWriter::Phone);
        QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
        // A first start: the set-up help comes up over the computers list.
        QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(Yes), 20000);
    }
    void cleanupTestCase()
    {
        // The application goes first, then its data folder, then the address-book session. This
        // way the application never outlives the folder or the bus it uses.
        application_.reset();
        root_.reset();
        session_.reset();
    }

    void thePickFillsTheAddress()
    {
        // Without the service there is nothing to pick from, so the slot is skipped with the
        // reason taken from the session.
        if (!started_)
            QSKIP(whyNoService().constData());
        QVERIFY(UserDriver::click(UserDriver::cell(Yes)));
        QTRY_VERIFY(field()->isVisible());
        // The button comes once the address book has answered.
        QTRY_VERIFY_WITH_TIMEOUT(UserDriver::button(Find), 60000);
        QVERIFY(UserDriver::onTop(UserDriver::button(Find)));
        QVERIFY(setup().addressBookAvailable());

        // A blank address is refused, pointing at the find icon.
        QVERIFY(UserDriver::click(setup().sendButton()));
        QTRY_VERIFY(UserDriver::alert(QStringLiteral("Please check your email")));
        QCOMPARE(UserDriver::alert(QStringLiteral("Please check your email"))->message(), BlankWithFind);
        pressAlertOk();

        screenshot(QStringLiteral("SetupContactPick-find"));

        QVERIFY(UserDriver::click(UserDriver::button(Find)));
        // The picker reads the people after it opens, so its rows arrive late.
        QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(Ann), 60000);
        TableViewCell *row = UserDriver::cell(Ann);
        // Each row shows the person's name as its title and one address as its detail.
        QCOMPARE(row->detailTextLabel()->text(), AnnAddress);
        QVERIFY(UserDriver::onTop(row));
        QVERIFY(UserDriver::click(row));

        // Picking closes the picker and puts the row's address into the field. The e-mail panel
        // stays open and on top.
        QTRY_VERIFY(!UserDriver::cell(Ann));
        QTRY_VERIFY(!setup().presentedScreen());
        QCOMPARE(field()->text(), AnnAddress);
        QVERIFY(setup().emailView()->isVisible());
        QVERIFY(UserDriver::onTop(field()));
    }

    void returnPicksEscapeAndCancelLeave()
    {
        if (!started_)
            QSKIP(whyNoService().constData());
        // Relies on the previous slot having left the e-mail panel open. Clearing the field means
        // each pick or non-pick below is visible in its text.
        field()->setText(QString());
        QTRY_VERIFY(UserDriver::button(Find));

        // Escape leaves without a pick.
        QVERIFY(UserDriver::click(UserDriver::button(Find)));
        QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(Ann), 60000);
        // Escape closes the picker without writing anything into the field.
        UserDriver::key(Qt::Key_Escape);
        QTRY_VERIFY(!UserDriver::cell(Ann));
        QTRY_VERIFY(!setup().presentedScreen());
        QCOMPARE(field()->text(), QString());

        // So does the bar's Cancel.
        QVERIFY(UserDriver::click(UserDriver::button(Find)));
        QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(Ann), 60000);
        // Two buttons are titled "Cancel", the picker's own and the panel's beneath it. shownOnTop
        // picks the one a click would really reach.
        QVERIFY(UserDriver::click(shownOnTop(QStringLiteral("Cancel"))));
        QTRY_VERIFY(!UserDriver::cell(Ann));
        QCOMPARE(field()->text(), QString());

        // Return picks the row the keyboard is on: the first.
        QTRY_VERIFY(!setup().presentedScreen());
        QVERIFY(UserDriver::click(UserDriver::button(Find)));
        QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(Ann), 60000);
        // The keyboard starts on the first row, which at this point is Ann's, so Return writes her
        // address.
        UserDriver::key(Qt::Key_Return);
        QTRY_VERIFY(!UserDriver::cell(Ann));
        QCOMPARE(field()->text(), AnnAddress);
    }

    void oddContactsReadSensibly()
    {
        if (!started_)
            QSKIP(whyNoService().constData());
        // Four awkward cards: one with no name, only an address; one whose name is "Bartholomew "
        // repeated 30 times (359 characters once trimmed) with two addresses; one whose name holds
        // an escaped newline and whose address has spaces around it; and one with accented,
        // Chinese and Arabic text.
        QByteArray cards;
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:nobody@example.net\r\nEND:VCARD\r\n";
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + QStringLiteral("Bartholomew ").repeated(30).trimmed().toUtf8()
            + "\r\nEMAIL:bart@example.org\r\nEMAIL:bart.home@example.org\r\nEND:VCARD\r\n";
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zed\\nZimmer\r\nEMAIL: zed@example.org \r\nEND:VCARD\r\n";
        cards += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zoë \u4E2D\u6587 \u0639\u0631\u0628\u064A\r\n"
                                "EMAIL:zoe@example.org\r\nEND:VCARD\r\n").toUtf8();
        // A failure here reports the session's reason instead of a bare false.
        QVERIFY2(session_->addContacts(cards), qPrintable(session_->why()));
        QTRY_VERIFY(UserDriver::button(Find));
        QVERIFY(UserDriver::click(UserDriver::button(Find)));
        // Zed's row is waited for because it comes from the cards just added, which arrive after
        // the list has opened.
        QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(QStringLiteral("Zed Zimmer")), 60000);
        PeoplePickerListScreen *list = setup().picker()->listScreen();
        QStringList rows;
        // Each row is scrolled into view before its cell is asked for, so that every row, not just
        // the first screenful, has a cell to read.
        for (int row = 0; row < list->tableView()->numberOfRowsInSection(0); ++row) {
            list->tableView()->scrollToRowAtIndexPath(IndexPath(0, row), TableView::ScrollPosition::None, false);
            TableViewCell *cell = list->tableView()->cellForRowAtIndexPath(IndexPath(0, row));
            QVERIFY(cell);
            rows << cell->textLabel()->text() + QStringLiteral(" | ") + cell->detailTextLabel()->text();
        }
        // The expected long name is its first 199 characters followed by an ellipsis, 200
        // characters in all.
        const QString bart = QStringLiteral("Bartholomew ").repeated(30).left(199) + QChar(0x2026);
        // The expected rows, in order. Ann's row comes from the card added at start-up. The long
        // name appears twice, once per address. The nameless contact shows its address as the
        // title and an empty detail. Zed's escaped newline reads as a space and his address loses
        // its spaces. The non-Latin name is kept as written.
        QCOMPARE(rows, (QStringList{Ann + QStringLiteral(" | ") + AnnAddress, bart + QStringLiteral(" | bart@example.org"),
                                    bart + QStringLiteral(" | bart.home@example.org"),
                                    QStringLiteral("nobody@example.net | "), QStringLiteral("Zed Zimmer | zed@example.org"),
                                    QStringLiteral("Zoë \u4E2D\u6587 \u0639\u0631\u0628\u064A | zoe@example.org")}));
        // Back to the top so the screenshot shows the start of the list.
        list->tableView()->setContentOffset(0);
        screenshot(QStringLiteral("SetupContactPick-picker"));
        UserDriver::key(Qt::Key_Escape);
        QTRY_VERIFY(!setup().presentedScreen());
    }

    void withoutAServiceTheButtonHides()
    {
        // The session bus now leads nowhere: the next appearance asks again and hears nothing.
        const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // Points the bus address at a socket path inside the temporary data folder, where nothing
        // listens. A new probe therefore gets no answer.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(root_->path()) + "/no-bus");
        // The set-up screen is left and shown again, so that its next appearance probes the
        // address book afresh.
        reopenSetup();
        QVERIFY(UserDriver::click(UserDriver::cell(Yes)));
        QTRY_VERIFY(field()->isVisible());
        // Shown from before when the service answered then; either way gone once the probe answers.
        QTRY_VERIFY_WITH_TIMEOUT(!setup().contactsButton()->isVisible() && !setup().addressBookAvailable(), 60000);
        QVERIFY(!UserDriver::button(Find));
        field()->setText(QString());
        QVERIFY(UserDriver::click(setup().sendButton()));
        QTRY_VERIFY(UserDriver::alert(QStringLiteral("Please check your email")));
        // Without the find button, the blank-address message leaves out the sentence about it.
        QCOMPARE(UserDriver::alert(QStringLiteral("Please check your email"))->message(), BlankWithoutFind);
        pressAlertOk();
        screenshot(QStringLiteral("SetupContactPick-nofind"));
        // The real bus address is put back for whatever runs after this slot.
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    }

private:
    // The set-up screen is a single shared instance, so every slot sees the same one the
    // application shows.
    SetupInstructionsVC &setup() const { return SetupInstructionsVC::sharedInstance(); }
    TextField *field() const { return setup().emailField(); }
    QByteArray whyNoService() const
    {
        return QByteArrayLiteral("Evolution Data Server cannot run here: ") + session_->why().toUtf8();
    }
    // The button of that title a click would reach (the picker's bar covers the panel's own "Cancel").
    static Button *shownOnTop(const QString &title)
    {
        for (Button *candidate : UserDriver::shown<Button>())
            if (candidate->currentTitle() == title && UserDriver::onTop(candidate))
                return candidate;
        return nullptr;
    }
    // Closes the "Please check your email" alert with its Ok button, then waits until it has gone
    // so the next step starts with no alert on screen.
    void pressAlertOk()
    {
        AlertView *alert = UserDriver::alert(QStringLiteral("Please check your email"));
        QVERIFY(alert);
        QPushButton *ok = nullptr;
        for (QPushButton *button : alert->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Ok"))
                ok = button;
        QVERIFY(UserDriver::click(ok));
        QTRY_VERIFY(!UserDriver::alert(QStringLiteral("Please check your email")));
    }
    // This takes the user's own path back to the set-up screen: close the e-mail panel if it is
    // open, skip, wait until the screen has left, then ask the hub to show set-up again.
    void reopenSetup()
    {
        // Leave the help as a user does, then come back by the settings' "Setup Instructions".
        if (Button *cancel = shownOnTop(QStringLiteral("Cancel")))
            QVERIFY(UserDriver::click(cancel));
        QTRY_VERIFY(UserDriver::cell(QStringLiteral("No thanks, skip this")));
        QVERIFY(UserDriver::click(UserDriver::cell(QStringLiteral("No thanks, skip this"))));
        QTRY_VERIFY(!setup().presentingScreen());
        HubController::sharedInstance().showSetup();
        QTRY_VERIFY(UserDriver::cell(Yes));
    }
    // The application's phone-sized window as it is now.
    void screenshot(const QString &name)
    {
        // Handles pending layout and painting first, so the grab shows the screen's latest state.
        QCoreApplication::processEvents();
        QVERIFY(application_->window()->grab().save(
            QDir(ScreenshotWriter::folder()).filePath(name + QStringLiteral("-phone.png"))));
    }

    std::unique_ptr<EdsSession> session_;
    bool started_ = false;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ReelcastApplication> application_;
};

QTEST_MAIN(tst_SetupContactPick)
#include "tst_SetupContactPick.moc"
