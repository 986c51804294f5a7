#pragma once

#include "platform/MailComposer.h"

#include <QList>

// Records the mails handed over and answers with a chosen result. Installs itself for its lifetime.
class RecordingMailComposer final : public MailComposer
{
public:
    RecordingMailComposer();
    ~RecordingMailComposer() override;

    bool canSendMail() const override { return available; }
    void compose(const MailDraft &draft, Completion completion) override;

    bool available = true;
    Result result = Sent;
    QString error;
    QList<MailDraft> drafts;
};
