#pragma once

#include "platform/MailComposer.h"

// Opens the user's mail program on a new mail through xdg-email. The program runs detached with
// an argument list, never through a shell, so no text of the mail is ever interpreted; it keeps
// running (as the mail program may) when the application quits.
class XdgMailComposer final : public MailComposer
{
public:
    explicit XdgMailComposer(const QString &program = QStringLiteral("xdg-email"));

    // True when the program is found.
    bool canSendMail() const override;
    bool canAttachFiles() const override { return true; }
    // Sent once the program has started; Failed when it cannot be found or started, or when a
    // recipient is empty.
    void compose(const MailDraft &draft, Completion completion) override;

    // What the program is given: "--utf8", "--to <address>" per recipient, then "--subject" and
    // "--body" when not empty (xdg-email refuses empty ones), "--attach <path>" for an attachment.
    // An HTML body goes as its plain text.
    static QStringList arguments(const MailDraft &draft);

private:
    QString executable() const;

    QString program_;
};
