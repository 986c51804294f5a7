/*
 * Keeps a use counter and a significant-event counter in the standard settings store. Each entry
 * point bumps its counter before checking, so the counts grow even when canPrompt is false. Once
 * prompting is allowed and events reach the threshold, the prompted flag is set and a log line
 * stands in for the prompt, so it fires once.
 */
#include "screens/RatingPrompt.h"

#include "platform/SettingsStore.h"

QS_DEFINE_LOGGING(RatingPrompt, 7)

namespace {
void increment(const QString &key)
{
    SettingsStore &store = SettingsStore::standard();
    store.setInteger(store.integerForKey(key) + 1, key);
}
} // namespace

qint64 RatingPrompt::uses()
{
    return SettingsStore::standard().integerForKey(UsesKey);
}

qint64 RatingPrompt::significantEvents()
{
    return SettingsStore::standard().integerForKey(EventsKey);
}

bool RatingPrompt::prompted()
{
    return SettingsStore::standard().boolForKey(PromptedKey);
}

void RatingPrompt::appLaunched(bool canPrompt)
{
    increment(UsesKey);
    promptIfMet(canPrompt);
}

void RatingPrompt::appEnteredForeground(bool canPrompt)
{
    increment(UsesKey);
    promptIfMet(canPrompt);
}

void RatingPrompt::userDidSignificantEvent(bool canPrompt)
{
    increment(EventsKey);
    promptIfMet(canPrompt);
}

void RatingPrompt::promptIfMet(bool canPrompt)
{
    // Only events gate the prompt, never uses. With a threshold of 3, any allowed call after the
    // third event passes.
    if (!canPrompt || prompted() || significantEvents() < eventsUntilPrompt_)
        return;
    SettingsStore::standard().setBool(true, PromptedKey);
    QSLogInfo("would ask to rate application %@ (after %lld uses and %lld significant events)", appId_, uses(),
              significantEvents());
}
