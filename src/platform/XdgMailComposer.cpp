#include "platform/XdgMailComposer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocumentFragment>

XdgMailComposer::XdgMailComposer(const QString &program)
    : program_(program)
{
}

QString XdgMailComposer::executable() const
{
    if (program_.contains(QLatin1Char('/'))) {
        const QFileInfo info(program_);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program_);
}

bool XdgMailComposer::canSendMail() const
{
    return !executable().isEmpty();
}

QStringList XdgMailComposer::arguments(const MailDraft &draft)
{
    // "--to" keeps an address out of option parsing: one starting with "-" or "mailto:" (whose
    // query could name attachments) is only ever an address.
    QStringList arguments{QStringLiteral("--utf8")};
    for (const QString &recipient : draft.recipients)
        arguments << QStringLiteral("--to") << recipient;
    if (!draft.subject.isEmpty())
        arguments << QStringLiteral("--subject") << draft.subject;
    const QString body = draft.html ? QTextDocumentFragment::fromHtml(draft.body).toPlainText() : draft.body;
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    if (!draft.attachmentPath.isEmpty())
        arguments << QStringLiteral("--attach") << draft.attachmentPath;
    return arguments;
}

void XdgMailComposer::compose(const MailDraft &draft, Completion completion)
{
    const auto finish = [completion](Result result, const QString &error) {
        if (completion)
            completion(result, error);
    };
    for (const QString &recipient : draft.recipients) {
        if (recipient.trimmed().isEmpty())
            return finish(Failed, QStringLiteral("empty recipient"));
    }
    const QString program = executable();
    if (program.isEmpty())
        return finish(Failed, QStringLiteral("%1 not found").arg(program_));
    // xdg-email ends once it has handed the mail to a mail program, and fails when it found none:
    // only its exit status says whether the mail reached the user. It runs in the background, so
    // nothing waits for it.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(arguments(draft));
    // No pipes: a mail program it leaves running must never write into one we have closed.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [process, finish, program](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return; // the end comes through finished()
        finish(Failed, QStringLiteral("unable to start %1").arg(program));
        process->deleteLater();
    });
    const auto ended = [process, finish, program](int code, QProcess::ExitStatus how) {
        if (how == QProcess::NormalExit && code == 0)
            finish(Sent, QString());
        else if (how == QProcess::NormalExit)
            finish(Failed, QStringLiteral("%1 opened no mail program (status %2)").arg(program).arg(code));
        else
            finish(Failed, QStringLiteral("%1 crashed").arg(program));
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process, ended);
    process->start();
}
