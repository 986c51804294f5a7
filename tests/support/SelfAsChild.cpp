/*
 * Runs this test binary again with the given arguments and turns how it ended into a failure text.
 * The checks go in order (not started, timed out, nonzero exit, a sanitizer mention in the error
 * log), and the first that holds is named, followed by the child's error output.
 */
#include "support/SelfAsChild.h"

#include "fixtures/ChildProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>

SelfAsChild::Run SelfAsChild::run(const QStringList &arguments)
{
    Run run;
    QTemporaryDir logs;
    // Without a temporary folder the log path is empty, and the error text read later is empty
    // too.
    const QString errorLog = logs.isValid() ? logs.filePath(QStringLiteral("child-errors.log")) : QString();
    const ChildProcess::Result result =
        ChildProcess::run(QCoreApplication::applicationFilePath(), arguments, std::chrono::minutes(2), errorLog);
    run.lines = QString::fromUtf8(result.output).split(u'\n', Qt::SkipEmptyParts);
    QFile errorFile(errorLog);
    const QString errors = errorFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(errorFile.readAll()) : QString();
    if (!result.started)
        run.failure = QStringLiteral("the child did not start");
    else if (result.timedOut)
        run.failure = QStringLiteral("the child did not end within two minutes");
    else if (result.exitCode != 0)
        run.failure = QStringLiteral("the child ended with %1").arg(result.exitCode);
    else if (errors.contains(QLatin1String("Sanitizer")))
        run.failure = QStringLiteral("the child's sanitizer reported");
    if (!run.failure.isEmpty())
        run.failure += QStringLiteral(":\n") + errors;
    return run;
}
