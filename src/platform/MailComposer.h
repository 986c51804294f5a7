#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// A mail for the user to finish and send.
struct MailDraft
{
    QStringList recipients;
    QString subject;
    QString body;
    bool html = false; // the body is HTML
    // A file to attach, which the mail program reads (empty: none); only for composers that
    // canAttachFiles().
    QString attachmentPath;
};

// Puts a mail in front of the user in their mail program. Tests install a recording composer.
class MailComposer
{
public:
    // The platform's composer results.
    enum Result : int {
        Cancelled = 0,
        Saved = 1,
        Sent = 2, // handed to the user's mail program
        Failed = 3, // no mail program took it
    };
    using Completion = std::function<void(Result result, const QString &error)>;

    virtual ~MailComposer() = default;
    // Whether a mail program can be reached at all.
    virtual bool canSendMail() const = 0;
    // Whether a draft's attachment reaches the mail program.
    virtual bool canAttachFiles() const { return false; }
    // Hands the draft over; completion runs once on the calling thread, at once or when the mail
    // program has answered, error empty unless Failed. Failed means the mail could not be put in
    // front of the user: no mail program could be opened.
    virtual void compose(const MailDraft &draft, Completion completion) = 0;

    static MailComposer &current();
    // Test-only: nullptr restores the xdg-email composer.
    static void setCurrent(MailComposer *composer);
};
