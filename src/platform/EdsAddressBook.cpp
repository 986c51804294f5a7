/*
 * Runs an external reader program once per question, with "--probe" or "--list" as its only
 * argument, and turns its exit status and standard output into an AddressBookListing for the
 * caller's handler. run() gives each process a shared Run state that collects standard output,
 * keeps the tail of standard error and holds the guard task. Its finish lambda answers at most
 * once, for whichever comes first: the output cap, a failed start, the process ending or the guard
 * timer. An empty program path answers "unavailable" without starting anything, and the destructor
 * kills any reader still a child of the object.
 */
#include "platform/EdsAddressBook.h"

#include "platform/MainThread.h"
#include "platform/QsFormat.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <memory>

QS_DEFINE_LOGGING(EdsAddressBook, LogLevelDefault)

namespace {
// A path counts only when it names a regular file the user may execute, so a directory or a
// missing path fails.
bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}
} // namespace

EdsAddressBook::EdsAddressBook(const QString &program, QObject *parent)
    : QObject(parent)
    , program_(program)
{
}

EdsAddressBook::~EdsAddressBook()
{
    // A reader still running is stopped, not waited for.
    for (QProcess *process : findChildren<QProcess *>()) {
        // Disconnected before the kill so that none of the run() slots fire during destruction and
        // no handler is called.
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
    }
}

QString EdsAddressBook::defaultProgram()
{
    const QString chosen = qEnvironmentVariable(qPrintable(ProgramVariable));
    // When the variable is set it alone decides: a path there that is no program gives an empty
    // result instead of falling back to the candidates below.
    if (!chosen.isEmpty())
        return isProgram(chosen) ? chosen : QString();
    // The folder of the application is tried before the install folder, and the first program
    // found wins.
    QStringList candidates{QCoreApplication::applicationDirPath() + QLatin1Char('/') + ProgramName};
#ifdef REELCAST_INSTALL_LIBEXECDIR
    candidates << QStringLiteral(REELCAST_INSTALL_LIBEXECDIR) + QLatin1Char('/') + ProgramName;
#endif
    for (const QString &candidate : candidates) {
        if (isProgram(candidate))
            return candidate;
    }
    return QString();
}

void EdsAddressBook::probe(Handler handler)
{
    run(QStringLiteral("--probe"), ProbeGuardMs, std::move(handler));
}

void EdsAddressBook::readPeople(Handler handler)
{
    run(QStringLiteral("--list"), ReadGuardMs, std::move(handler));
}

void EdsAddressBook::run(const QString &mode, qint64 guardMs, Handler handler)
{
    if (program_.isEmpty()) {
        // The handler still gets an answer, through runOnMain, and no process is started.
        runOnMain([handler = std::move(handler)] {
            handler(AddressBookListing::unavailable(QStringLiteral("no address-book reader installed")));
        });
        return;
    }
    // Parented to this object so that the destructor finds it with findChildren.
    auto *process = new QProcess(this);
    struct Run
    {
        Handler handler;
        QByteArray answer;
        QByteArray errors;
        Scheduler::TaskId guard = 0;
        bool answered = false;
    };
    // Shared because the four slots and the guard task each hold a copy, so the state lives as
    // long as any of them.
    auto state = std::make_shared<Run>();
    state->handler = std::move(handler);
    // The guard may call finish after a slot has already scheduled the process for deletion, so
    // the pointer is checked before use.
    QPointer<QProcess> watched(process);
    // Answers once; the process goes when it has ended.
    auto finish = [state, watched](const AddressBookListing &listing) {
        // The first caller wins and later calls return here, so the handler runs exactly once per
        // run.
        if (state->answered)
            return;
        state->answered = true;
        Scheduler::current().cancel(state->guard);
        // A process still running is killed, and its finished slot deletes it. One that has ended
        // is deleted here.
        if (watched && watched->state() != QProcess::NotRunning)
            watched->kill();
        else if (watched)
            watched->deleteLater();
        if (!listing.isAvailable())
            QSLogInfo("address book unavailable: %@", listing.reason());
        state->handler(listing);
    };

    connect(process, &QProcess::readyReadStandardOutput, this, [state, process, finish] {
        state->answer += process->readAllStandardOutput();
        // Output beyond MaxAnswerBytes (32 MiB) is treated as no answer, and the reader is killed
        // through finish.
        if (state->answer.size() > MaxAnswerBytes)
            finish(AddressBookListing::unavailable(QStringLiteral("the address-book reader said too much")));
    });
    connect(process, &QProcess::readyReadStandardError, this, [state, process] {
        // Kept for the log when the reader fails; the last few kilobytes are enough.
        state->errors += process->readAllStandardError();
        // Only the last 4096 bytes are kept. For example, 5000 bytes collected become their final
        // 4096.
        if (state->errors.size() > 4096)
            state->errors = state->errors.right(4096);
    });
    connect(process, &QProcess::errorOccurred, this, [process, finish](QProcess::ProcessError error) {
        // Only a failed start is answered here. For other errors the finished slot decides the
        // answer.
        if (error == QProcess::FailedToStart) {
            finish(AddressBookListing::unavailable(
                qsFormat("the address-book reader could not start: %@", process->errorString())));
            process->deleteLater();
        }
    });
    connect(process, &QProcess::finished, this, [state, process, finish](int code, QProcess::ExitStatus status) {
        // The last output is read before the process is scheduled for deletion, which happens even
        // when the run was already answered, for example after the guard fired.
        state->answer += process->readAllStandardOutput();
        process->deleteLater();
        if (state->answered)
            return;
        // A crash or a non-zero exit code is a failure, and the kept stderr tail goes to the log.
        if (status != QProcess::NormalExit || code != 0) {
            QSLogWarn("address-book reader ended with status %d: %@", code,
                      QString::fromUtf8(state->errors).trimmed());
            finish(AddressBookListing::unavailable(QStringLiteral("the address-book reader failed")));
            return;
        }
        finish(AddressBookListing::parse(state->answer));
    });

    // The timeout text is given in whole seconds, so 30000 ms reads "30 s".
    state->guard = Scheduler::current().schedule(
        guardMs,
        [finish, guardMs] {
            finish(AddressBookListing::unavailable(
                qsFormat("the address book did not answer within %lld s", guardMs / 1000)));
        },
        process);
    // Standard input is the null device, so the reader never waits for input.
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(program_, {mode});
}
