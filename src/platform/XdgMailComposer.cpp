#include "platform/XdgMailComposer.h"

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
    const auto finish = [&completion](Result result, const QString &error) {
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
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments(draft));
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        return finish(Failed, QStringLiteral("unable to start %1").arg(program));
    finish(Sent, QString());
}
