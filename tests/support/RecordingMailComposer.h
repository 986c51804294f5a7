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
    bool canAttachFiles() const override { return attaches; }
    void compose(const MailDraft &draft, Completion completion) override;

    bool available = true;
    bool attaches = true;
    Result result = Sent;
    QString error;
    QList<MailDraft> drafts;
};
