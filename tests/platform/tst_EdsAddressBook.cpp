// The desktop's address book through the reader program: against a real Evolution Data Server on
// a private session bus (one contact, then odd ones), without any bus, and with readers that fail,
// babble or hang. Every question is answered once, later, on the main thread.
#include "platform/EdsAddressBook.h"
#include "platform/NullAddressBook.h"
#include "support/EdsSession.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <optional>

namespace {
// One vCard 3.0 with a full name and a work address, lines ended by CRLF; the odd-contacts test
// expects it to still be present when the first real-service test ran before it.
const QByteArray AnnCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Example\r\nN:Example;Ann;;;\r\n"
                           "EMAIL;TYPE=WORK:ann@example.com\r\nEND:VCARD\r\n";

// Asks and waits for the one answer; counts answers that come after it too.
struct Asked
{
    // Empty until the handler runs; when more than one answer arrives, it holds the last one.
    std::optional<AddressBookListing> listing;
    int answers = 0;
    // True when any answer arrived before probe or readPeople returned.
    bool synchronous = false;
    bool returned = false;
};

// The handler holds the shared_ptr, so the state outlives this function and an answer delivered
// later by the event loop still has somewhere to go.
std::shared_ptr<Asked> ask(AddressBook &book, bool probe)
{
    auto asked = std::make_shared<Asked>();
    auto handler = [asked](const AddressBookListing &listing) {
        // Once set, it stays true even if later answers come asynchronously.
        asked->synchronous = asked->synchronous || !asked->returned;
        ++asked->answers;
        asked->listing = listing;
    };
    if (probe)
        book.probe(handler);
    else
        book.readPeople(handler);
    // Set only after the call returns; an answer delivered inside the call therefore sees false
    // and marks the question synchronous.
    asked->returned = true;
    return asked;
}
} // namespace

class tst_EdsAddressBook : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new book for every test function and data row, so no state carries from one test to
        // the next.
        book_ = std::make_unique<EdsAddressBook>(QStringLiteral(REELCAST_ADDRESS_BOOK_PROGRAM));
    }
    void cleanup()
    {
        book_.reset();
    }
    void cleanupTestCase()
    {
        // The session is shared by both real-service tests and stopped only here, so contacts
        // added by the first are still there for the second.
        session_.reset();
    }

    void oneContactThroughTheRealService()
    {
        if (!startSession())
            QSKIP(whyNoSession().constData());
        QVERIFY2(session_->addContacts(AnnCard), qPrintable(session_->why()));
        auto probed = ask(*book_, true);
        QTRY_VERIFY_WITH_TIMEOUT(probed->listing.has_value(), 60000);
        QVERIFY2(probed->listing->isAvailable(), qPrintable(probed->listing->reason()));
        // A probe reports availability without listing anyone; the people come only from
        // readPeople.
        QVERIFY(probed->listing->people().isEmpty());

        auto read = ask(*book_, false);
        QTRY_VERIFY_WITH_TIMEOUT(read->listing.has_value(), 60000);
        QVERIFY2(read->listing->isAvailable(), qPrintable(read->listing->reason()));
        QCOMPARE(read->listing->people().size(), 1);
        QCOMPARE(read->listing->people().first().name, QStringLiteral("Ann Example"));
        QCOMPARE(read->listing->people().first().emails, QStringList{QStringLiteral("ann@example.com")});
        // Both answers arrived after their calls had returned.
        QVERIFY(!read->synchronous && !probed->synchronous);
    }

    void oddContactsThroughTheRealService()
    {
        if (!startSession())
            QSKIP(whyNoSession().constData());
        // Thirty copies of a 12-character word, with the trailing blank trimmed: 359 characters.
        const QString longName = QStringLiteral("Bartholomew ").repeated(30).trimmed();
        QByteArray cards;
        // No name at all, only an address.
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:nobody@example.net\r\nEND:VCARD\r\n";
        // A very long name and two addresses.
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + longName.toUtf8()
            + "\r\nEMAIL:bart@example.org\r\nEMAIL;TYPE=HOME:bart.home@example.org\r\nEND:VCARD\r\n";
        // A name holding a line break, and an address with blanks around it.
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zed\\nZimmer\r\nEMAIL: zed@example.org \r\nEND:VCARD\r\n";
        // A nickname only; and someone without an address, who is not listed.
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nNICKNAME:Mo\r\nEMAIL:mo@example.org\r\nEND:VCARD\r\n";
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:No Mail\r\nTEL:123\r\nEND:VCARD\r\n";
        QVERIFY2(session_->addContacts(cards), qPrintable(session_->why()));

        auto read = ask(*book_, false);
        QTRY_VERIFY_WITH_TIMEOUT(read->listing.has_value(), 60000);
        QVERIFY2(read->listing->isAvailable(), qPrintable(read->listing->reason()));
        QStringList rows;
        for (const AddressBookPerson &person : read->listing->people())
            rows << person.displayName() + QStringLiteral(" <") + person.emails.join(QStringLiteral(", ")) + QLatin1Char('>');
        // The listing cuts a long name to MaxNameLength - 1 characters and appends an ellipsis,
        // U+2026, so the shown name is MaxNameLength characters long.
        const QString cutName = longName.left(AddressBookListing::MaxNameLength - 1) + QChar(0x2026);
        // The expected order is by display name without regard to case; a case-sensitive order
        // would put nobody after Zed. The card without a name shows its address as its name, the
        // escaped line break becomes a blank, the blanks around Zed's address are dropped, and the
        // card without an address is absent.
        QStringList expected{QStringLiteral("Ann Example <ann@example.com>"),
                             cutName + QStringLiteral(" <bart@example.org, bart.home@example.org>"),
                             QStringLiteral("Mo <mo@example.org>"), QStringLiteral("nobody@example.net <nobody@example.net>"),
                             QStringLiteral("Zed Zimmer <zed@example.org>")};
        // Ann is there when the first test ran before this one.
        if (!rows.contains(expected.first()))
            expected.removeFirst();
        QCOMPARE(rows, expected);
    }

    void noBusMeansUnavailable()
    {
        QTemporaryDir dir;
        const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // The bus address names a socket in an empty temporary folder, so connecting fails. It is
        // restored only after both answers have arrived.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir.path()) + "/no-bus");
        auto probed = ask(*book_, true);
        auto read = ask(*book_, false);
        QTRY_VERIFY_WITH_TIMEOUT(probed->listing.has_value() && read->listing.has_value(), 60000);
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
        QVERIFY(!probed->listing->isAvailable());
        // Only the start of the reason is fixed; the rest may carry details.
        QVERIFY2(probed->listing->reason().startsWith(QStringLiteral("the address-book sources did not answer")),
                 qPrintable(probed->listing->reason()));
        QVERIFY(!read->listing->isAvailable());
    }

    void failingReaders_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("reason");
        // Each script body is written after a shebang line, and its reason is compared by prefix.
        QTest::newRow("fails") << QStringLiteral("echo 'libebook went away' >&2; exit 3")
                               << QStringLiteral("the address-book reader failed");
        // The shell kills itself with a signal instead of exiting with a status; this row expects
        // the same reason as a plain non-zero exit.
        QTest::newRow("crashes") << QStringLiteral("kill -SEGV $$") << QStringLiteral("the address-book reader failed");
        QTest::newRow("babbles") << QStringLiteral("echo '** (process): WARNING'")
                                 << QStringLiteral("the address-book reader's answer could not be read");
        // head writes 40,000,000 zero bytes; exec makes it the reader process itself, not a child
        // of the shell.
        QTest::newRow("says too much") << QStringLiteral("exec head -c 40000000 /dev/zero")
                                       << QStringLiteral("the address-book reader said too much");
        // A null script means no file is written, so the program path names nothing.
        QTest::newRow("not there") << QString() << QStringLiteral("the address-book reader could not start");
    }
    void failingReaders()
    {
        QFETCH(QString, script);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("reader"));
        if (!script.isNull())
            writeScript(program, script);
        EdsAddressBook book(program);
        auto read = ask(book, false);
        QTRY_VERIFY_WITH_TIMEOUT(read->listing.has_value(), 60000);
        QVERIFY(!read->listing->isAvailable());
        QVERIFY2(read->listing->reason().startsWith(reason), qPrintable(read->listing->reason()));
        // Even a reader that cannot start is reported through a later answer.
        QVERIFY(!read->synchronous);
        QTest::qWait(50); // proves that no second answer follows
        QCOMPARE(read->answers, 1);
    }

    void aHangingReaderIsStoppedAtTheGuard()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("reader"));
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        // exec replaces the shell with sleep under the same process id, so the recorded id is the
        // hanging process that must be killed.
        writeScript(program, QStringLiteral("echo $$ > '%1'; exec sleep 600").arg(pidFile));
        FakeClock clock;
        FakeScheduler scheduler(clock);
        EdsAddressBook book(program);
        auto probed = ask(book, true);
        // Waits until the reader is running and has written its id, before any time is advanced.
        QTRY_VERIFY(QFile::exists(pidFile) && QFile(pidFile).size() > 0);
        // One millisecond short of the guard: nothing may answer yet.
        scheduler.advance(EdsAddressBook::ProbeGuardMs - 1);
        QTest::qWait(20); // proves that nothing answers before the guard
        QVERIFY(!probed->listing.has_value());
        scheduler.advance(1);
        // Checked without waiting: advancing the scheduler to the guard delivers the answer within
        // that call.
        QVERIFY(probed->listing.has_value());
        QVERIFY(!probed->listing->isAvailable());
        QCOMPARE(probed->listing->reason(), QStringLiteral("the address book did not answer within 30 s"));
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(file.readAll().trimmed().toInt());
        QVERIFY(pid > 0);
        // Signal 0 sends nothing and only tests whether the process still exists; a non-zero
        // result means the reader was stopped.
        QTRY_VERIFY(::kill(pid, 0) != 0);
        QCOMPARE(probed->answers, 1);
    }

    void withoutAReaderNothingIsAvailable()
    {
        // An empty program path means no reader at all.
        EdsAddressBook none{QString()};
        NullAddressBook null;
        for (AddressBook *book : {static_cast<AddressBook *>(&none), static_cast<AddressBook *>(&null)}) {
            auto probed = ask(*book, true);
            // Even with no reader, and for NullAddressBook, nothing answers before the call
            // returns.
            QVERIFY(!probed->listing.has_value());
            QTRY_VERIFY(probed->listing.has_value());
            QVERIFY(!probed->listing->isAvailable());
        }
        // shared() is a different object from the local one, yet it is a NullAddressBook.
        QCOMPARE(&AddressBook::shared() == &null, false);
        QVERIFY(dynamic_cast<NullAddressBook *>(&AddressBook::shared()));
    }

private:
    // Starts the private Evolution Data Server once; false (the test skips, saying why) where it cannot run.
    bool startSession()
    {
        // The session is created and started at most once; a failed start is remembered, so later
        // tests skip without trying again.
        if (!session_) {
            session_ = std::make_unique<EdsSession>(QStringLiteral(REELCAST_EDS_CONTACTS));
            started_ = session_->start();
            // Exporting the session's environment lets reader programs started later reach the
            // private service.
            if (started_)
                session_->exportEnvironment();
        }
        return started_;
    }
    QByteArray whyNoSession() const
    {
        // Only reached after startSession returned false, so session_ has been created.
        return QByteArrayLiteral("Evolution Data Server cannot run here: ") + session_->why().toUtf8();
    }
    static void writeScript(const QString &path, const QString &body)
    {
        QFile file(path);
        // A failing QVERIFY returns from this helper only; the test is still marked failed, but
        // the caller goes on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    std::unique_ptr<EdsAddressBook> book_;
    std::unique_ptr<EdsSession> session_;
    bool started_ = false;
};

QTEST_GUILESS_MAIN(tst_EdsAddressBook)
#include "tst_EdsAddressBook.moc"
