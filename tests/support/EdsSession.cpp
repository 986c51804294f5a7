/*
 * Runs a private Evolution address book for one test. start() checks the three programs, then
 * brings up the private bus. It then starts the registry and the factory in that order, waiting
 * for each to own its bus name. addContacts() then feeds a vCard file to the contacts program
 * inside that session.
 */
#include "support/EdsSession.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {
// A guard against a hang only: a busy machine may take its time adding the cards.
constexpr int StartGuardMs = 90000;
const QString Libexec = QStringLiteral("/usr/libexec/");

bool executable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}
} // namespace

EdsSession::EdsSession(const QString &contactsProgram)
    : contactsProgram_(contactsProgram)
{
}

bool EdsSession::start()
{
    for (const QString &program : {Libexec + QStringLiteral("evolution-source-registry"),
                                   Libexec + QStringLiteral("evolution-addressbook-factory"), contactsProgram_}) {
        // Only this failure sets why_; a bus or service failure leaves it empty, so why() falls
        // back to the bus's own reason.
        if (!executable(program)) {
            why_ = QStringLiteral("%1 is not installed (scripts/install-deps installs it)").arg(program);
            return false;
        }
    }
    if (!bus_.start())
        return false;
    // The factory normally leaves when its last client goes; here it stays for the whole test.
    QProcess *registry = bus_.startService(Libexec + QStringLiteral("evolution-source-registry"), {});
    // The factory is started only once the registry owns its name.
    if (!registry || !bus_.waitForName(SourcesName, registry))
        return false;
    QProcess *factory =
        bus_.startService(Libexec + QStringLiteral("evolution-addressbook-factory"), {QStringLiteral("--keep-running")});
    return factory && bus_.waitForName(AddressBookName, factory);
}

bool EdsSession::addContacts(const QByteArray &vcards)
{
    QFile cards(bus_.home() + QStringLiteral("/cards.vcf"));
    if (!cards.open(QIODevice::WriteOnly) || cards.write(vcards) != vcards.size()) {
        why_ = QStringLiteral("cannot write the cards");
        return false;
    }
    cards.close();
    QProcess adder;
    QProcessEnvironment environment = bus_.environment();
    environment.remove(QStringLiteral("DISPLAY"));
    adder.setProcessEnvironment(environment);
    adder.start(contactsProgram_, {cards.fileName()});
    // The wait's result is ignored because the state is checked just below: a program still
    // running after the guard counts as a failure and is killed.
    static_cast<void>(QTest::qWaitFor([&adder] { return adder.state() == QProcess::NotRunning; }, StartGuardMs));
    if (adder.state() != QProcess::NotRunning || adder.exitStatus() != QProcess::NormalExit || adder.exitCode() != 0) {
        why_ = QStringLiteral("the cards were not added: %1").arg(QString::fromUtf8(adder.readAllStandardError()));
        adder.kill();
        adder.waitForFinished();
        return false;
    }
    return true;
}
