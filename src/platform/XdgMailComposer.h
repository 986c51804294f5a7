#pragma once

#include "platform/MailComposer.h"

// Opens the user's mail program on a new mail through xdg-email. The program runs with an argument
// list, never through a shell, so no text of the mail is ever interpreted. A mail program it
// starts keeps running when the application quits.
class XdgMailComposer final : public MailComposer
{
public:
    explicit XdgMailComposer(const QString &program = QStringLiteral("xdg-email"));

    // True when the program is found.
    bool canSendMail() const override;
    bool canAttachFiles() const override { return true; }
    // Sent once the program has handed the mail to a mail program (it ended well); Failed when it
    // cannot be found or started, when it ends otherwise (no mail program could be opened), or
    // when a recipient is empty. Unless it failed at once, the completion runs when the program
    // has ended, on the main thread; never when the application ends first.
    void compose(const MailDraft &draft, Completion completion) override;

    // What the program is given: "--utf8", "--to <address>" per recipient, then "--subject" and
    // "--body" when not empty (xdg-email refuses empty ones), "--attach <path>" for an attachment.
    // An HTML body goes as its plain text.
    static QStringList arguments(const MailDraft &draft);

private:
    QString executable() const;

    QString program_;
};
