/*
 * Records each draft and at once calls its completion with the chosen result and error, while
 * installed as the current composer.
 */
#include "support/RecordingMailComposer.h"

RecordingMailComposer::RecordingMailComposer()
{
    MailComposer::setCurrent(this);
}

RecordingMailComposer::~RecordingMailComposer()
{
    if (&MailComposer::current() == this)
        MailComposer::setCurrent(nullptr);
}

void RecordingMailComposer::compose(const MailDraft &draft, Completion completion)
{
    drafts.append(draft);
    if (completion)
        completion(result, error);
}
