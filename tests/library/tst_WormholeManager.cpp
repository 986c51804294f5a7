/*
 * Tests WormholeManager and the Wormhole channel it owns: messages passed under an identifier as
 * files in a "wormhole" folder inside the group folder, heard by listeners on any other Wormhole
 * over the same folder. A second Wormhole made by extensionSide plays the extension's part.
 * Numeric commands arrive under "WormCommand" and reach the manager's callback, and
 * passStatusChanged sends "WormStatusChanged" with no object. init and cleanup give each test a
 * fresh data root and manager. Started with ChildArgument, the same binary passes one status
 * change as a second process and exits.
 */
#include "fixtures/ChildProcess.h"
#include "library/controller/Wormhole.h"
#include "library/controller/WormholeManager.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Paths.h"
#include "support/LogCapture.h"
#include "support/TempDataRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <cerrno>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The argument that makes main act as the child of statusChangedReachesAnotherProcess instead of
// running the tests.
const QString ChildArgument = QStringLiteral("--pass-status-changed");

// Another program of the group (the extension) on the same folder.
std::shared_ptr<Wormhole> extensionSide()
{
    // Each call makes a new channel over the manager's group and folder, so a sender and a
    // listener in one test are separate objects sharing only the files.
    return std::make_shared<Wormhole>(WormholeManager::GroupId, WormholeManager::DirectoryName);
}

// A disk that takes half of what it is given, then no more.
ssize_t halfThenFull(int fd, const void *buffer, size_t size)
{
    // The flag flips on every call: odd calls write half of the buffer, even calls fail with
    // ENOSPC. A write therefore gets a short write followed by a full disk.
    static bool full = false;
    full = !full;
    if (!full) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, buffer, size / 2);
}

} // namespace

class TestWormholeManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void channelInTheGroupFolder();
    void commands_data();
    void commands();
    void stoppedListenerHearsNothing();
    void statusChangedReachesAnotherChannel();
    void statusChangedReachesAnotherProcess();
    void everyPassIsHeardOnce();
    void onlyMessagesAfterListeningAreHeard();
    void objectsKeepTheirTypes();
    void identifiersArePlainFileNames();
    void failedPassKeepsTheLastMessage();

private:
    // Made anew for each test and held by pointer so that cleanup can drop it after the manager
    // has been reset.
    std::unique_ptr<TempDataRoot> root_;
};

void TestWormholeManager::init()
{
    root_ = std::make_unique<TempDataRoot>();
    // The manager is reset after the root exists, so its channel is built under this test's root.
    WormholeManager::resetForTesting();
}

void TestWormholeManager::cleanup()
{
    // The reverse order of init: the manager goes before its folder is removed.
    WormholeManager::resetForTesting();
    root_.reset();
}

void TestWormholeManager::channelInTheGroupFolder()
{
    const auto channel = WormholeManager::sharedInstance().wormhole();
    QVERIFY(channel);
    // The channel lives at <root>/Group/<group id>/wormhole, and that folder exists once the
    // channel has been made.
    const QString folder = root_->path() + QStringLiteral("/Group/group.QuellmoorSoftware.ReelcastGroup/wormhole");
    QCOMPARE(channel->messagePassingDirectory(), folder);
    QVERIFY(QFileInfo(folder).isDir());

    const auto replacement = std::make_shared<Wormhole>(WormholeManager::GroupId, QStringLiteral("other"));
    // setWormhole swaps the channel, and the getter returns the very object it was given.
    WormholeManager::sharedInstance().setWormhole(replacement);
    QCOMPARE(WormholeManager::sharedInstance().wormhole(), replacement);
}

void TestWormholeManager::commands_data()
{
    QTest::addColumn<QVariant>("object");
    QTest::addColumn<int>("heard"); // 0: not heard, only logged
    QTest::addColumn<QString>("logged");
    QTest::newRow("100 play") << QVariant(qint64(100)) << 100 << QString();
    QTest::newRow("101 pause") << QVariant(qint64(101)) << 101 << QString();
    QTest::newRow("102 pause") << QVariant(qint64(102)) << 102 << QString();
    QTest::newRow("103 toggle") << QVariant(qint64(103)) << 103 << QString();
    QTest::newRow("104 skip forward") << QVariant(qint64(104)) << 104 << QString();
    QTest::newRow("105 skip back") << QVariant(qint64(105)) << 105 << QString();
    // A real number with a whole value is taken as the command it equals.
    QTest::newRow("a real number") << QVariant(103.0) << 103 << QString();
    QTest::newRow("106") << QVariant(qint64(106)) << 0 << "unrecognised remote event: 106";
    QTest::newRow("99") << QVariant(qint64(99)) << 0 << "unrecognised remote event: 99";
    // A string is not a command, even one that reads as a valid number; the log shows the same
    // text as the number would.
    QTest::newRow("no number") << QVariant(QStringLiteral("103")) << 0 << "unrecognised remote event: 103";
}

void TestWormholeManager::commands()
{
    QFETCH(QVariant, object);
    QFETCH(int, heard);
    QFETCH(QString, logged);
    LogCapture log;
    QList<int> commands;
    WormholeManager::sharedInstance().listenForCommands([&commands](int command) { commands << command; });

    // The manager hears the command only through the shared folder.
    QVERIFY(extensionSide()->passMessageObject(object, QStringLiteral("WormCommand")));
    if (heard) {
        QTRY_COMPARE(commands, QList<int>{heard});
    } else {
        QTRY_VERIFY2(log.contains(logged), qPrintable(log.allTexts().join('\n')));
        // After the log line appears, events run once more to show that no callback follows it.
        QCoreApplication::processEvents();
        QVERIFY(commands.isEmpty());
    }
}

void TestWormholeManager::stoppedListenerHearsNothing()
{
    QList<int> commands;
    WormholeManager &manager = WormholeManager::sharedInstance();
    manager.listenForCommands([&commands](int command) { commands << command; });
    // Once stopped, the manager no longer delivers commands to the callback.
    manager.stopListeningForCommands();

    // Something else listening shows when the message has gone round.
    bool passed = false;
    const auto other = extensionSide();
    other->listenForMessageWithIdentifier(QStringLiteral("WormCommand"), [&passed](const QVariant &) { passed = true; });
    // When the second listener has fired, the message has surely gone round, so an empty command
    // list means the command was ignored rather than late.
    QVERIFY(extensionSide()->passMessageObject(qint64(101), QStringLiteral("WormCommand")));
    QTRY_VERIFY(passed);
    QCoreApplication::processEvents();
    QVERIFY(commands.isEmpty());
}

void TestWormholeManager::statusChangedReachesAnotherChannel()
{
    int heard = 0;
    // Starts as a valid string so the check below shows the listener was handed an invalid
    // QVariant: a status change carries no object.
    QVariant object = QStringLiteral("not yet");
    const auto extension = extensionSide();
    extension->listenForMessageWithIdentifier(QStringLiteral("WormStatusChanged"), [&](const QVariant &value) {
        ++heard;
        object = value;
    });
    WormholeManager::sharedInstance().passStatusChanged();
    QTRY_COMPARE(heard, 1);
    QVERIFY(!object.isValid());
}

void TestWormholeManager::statusChangedReachesAnotherProcess()
{
    int heard = 0;
    const auto extension = extensionSide();
    extension->listenForMessageWithIdentifier(QStringLiteral("WormStatusChanged"),
                                              [&heard](const QVariant &) { ++heard; });
    // The same program, started with the data root of this test, passes the message and ends.
    ChildProcess child;
    QVERIFY(child.start(QCoreApplication::applicationFilePath(), {ChildArgument}));
    QVERIFY(child.waitFor(60s));
    QCOMPARE(child.exitCode(), 0);
    // The child has already ended, so the message arrives only through the file it left in the
    // folder.
    QTRY_COMPARE(heard, 1);
}

void TestWormholeManager::everyPassIsHeardOnce()
{
    QList<QVariant> heard;
    const auto extension = extensionSide();
    extension->listenForMessageWithIdentifier(QStringLiteral("WormStatusChanged"),
                                              [&heard](const QVariant &value) { heard << value; });
    WormholeManager::sharedInstance().passStatusChanged();
    QTRY_COMPARE(heard.size(), 1);
    // The same message again is a new pass.
    WormholeManager::sharedInstance().passStatusChanged();
    QTRY_COMPARE(heard.size(), 2);
    // Other messages in the folder are not this one.
    QVERIFY(extensionSide()->passMessageObject(qint64(1), QStringLiteral("Other")));
    WormholeManager::sharedInstance().passStatusChanged();
    QTRY_COMPARE(heard.size(), 3);
    // One more event round shows that no pass is delivered twice.
    QCoreApplication::processEvents();
    QCOMPARE(heard.size(), 3);
}

void TestWormholeManager::onlyMessagesAfterListeningAreHeard()
{
    // Passed before anyone listens, so it must never be delivered later.
    WormholeManager::sharedInstance().passStatusChanged();
    QList<QVariant> heard;
    const auto extension = extensionSide();
    extension->listenForMessageWithIdentifier(QStringLiteral("WormStatusChanged"),
                                              [&heard](const QVariant &value) { heard << value; });
    // An unrelated change in the folder does not replay the old message.
    QVERIFY(extensionSide()->passMessageObject(qint64(2), QStringLiteral("Other")));
    // The listener on "Other" marks the point at which a folder change has surely been processed.
    bool otherSeen = false;
    extension->listenForMessageWithIdentifier(QStringLiteral("Other"), [&](const QVariant &) { otherSeen = true; });
    QVERIFY(extensionSide()->passMessageObject(qint64(3), QStringLiteral("Other")));
    QTRY_VERIFY(otherSeen);
    QVERIFY(heard.isEmpty());
}

void TestWormholeManager::objectsKeepTheirTypes()
{
    const auto sender = extensionSide();
    const QVariantMap object{{"title", "Movie"}, {"playing", true}, {"position", qint64(42)}};
    QVERIFY(sender->passMessageObject(object, QStringLiteral("State")));
    const QVariant back = extensionSide()->messageWithIdentifier(QStringLiteral("State"));
    // Values read back by a different channel keep their types: the bool stays a bool and qint64
    // stays a long long.
    QCOMPARE(back.toMap().value("playing").typeId(), int(QMetaType::Bool));
    QCOMPARE(back.toMap().value("position").typeId(), int(QMetaType::LongLong));
    QCOMPARE(back.toMap().value("title").toString(), QStringLiteral("Movie"));

    // Clearing removes the stored message, so a later read gives an invalid QVariant.
    sender->clearMessageContentsForIdentifier(QStringLiteral("State"));
    QVERIFY(!sender->messageWithIdentifier(QStringLiteral("State")).isValid());
}

void TestWormholeManager::identifiersArePlainFileNames()
{
    const auto channel = extensionSide();
    // Empty identifiers, ones that climb out of the folder and ones starting with a dot are all
    // refused.
    for (const QString &identifier : {QString(), QStringLiteral("../escape"), QStringLiteral(".hidden")})
        QVERIFY(!channel->passMessageObject(qint64(1), identifier));
    // "../escape" would resolve from the wormhole folder into the group folder; no
    // "escape.archive" may appear there.
    QVERIFY(!QFileInfo::exists(Paths::groupDir(WormholeManager::GroupId) + QStringLiteral("/escape.archive")));
}

void TestWormholeManager::failedPassKeepsTheLastMessage()
{
    LogCapture log;
    const auto channel = extensionSide();
    QVERIFY(channel->passMessageObject(QStringLiteral("first"), QStringLiteral("State")));
    // With halfThenFull installed, the 4096-character message gets a short write and then a full
    // disk.
    AtomicFileWriter::setWriteFunctionForTesting(&halfThenFull);
    const bool passed = channel->passMessageObject(QString(4096, QLatin1Char('x')), QStringLiteral("State"));
    // The normal write function is restored before any check, so a failing check cannot leave the
    // broken writer in place for later tests.
    AtomicFileWriter::setWriteFunctionForTesting(nullptr);
    QVERIFY(!passed);
    QCOMPARE(log.errors().size(), 1);
    // The failed pass logs one error and leaves the earlier message readable, so the half-written
    // file never replaced it.
    QCOMPARE(extensionSide()->messageWithIdentifier(QStringLiteral("State")), QVariant(QStringLiteral("first")));
}

// Run with ChildArgument, the program passes "WormStatusChanged" in its data root and ends.
int main(int argc, char *argv[])
{
    if (argc == 2 && QString::fromLocal8Bit(argv[1]) == ChildArgument) {
        QCoreApplication app(argc, argv);
        WormholeManager::sharedInstance().passStatusChanged();
        // The manager is reset before exit, as cleanup does for the tests.
        WormholeManager::resetForTesting();
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestWormholeManager test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WormholeManager.moc"
