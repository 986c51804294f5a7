/*
 * Holds one language entry's shown name and stored setting, and builds its display text.
 */
#include "helperlink/Language.h"

#include "platform/QsFormat.h"

Language::Language(const QString &name, const QString &settingString)
    : name_(name)
    , settingString_(settingString)
{
}

Language Language::languageWithDescription(const QString &name, const QString &settingString)
{
    return Language(name, settingString);
}

QString Language::expandedDescription() const
{
    // E.g. "German" with "de,German,Deutsch" gives "German (de,German,Deutsch)"; an empty setting
    // leaves "German " with a trailing space.
    const QString setting = settingString_.isEmpty() ? QString() : qsFormat("(%@)", settingString_);
    return qsFormat("%@ %@", name_, setting);
}
