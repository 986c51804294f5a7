#pragma once

#include <QLocale>
#include <QString>

// Language codes and their display names. English names come from Qt; names in other locales
// from ICU, since Qt names only whole locales in their own language ("Schweizer Hochdeutsch",
// "American English"), not languages.
class LanguageNames
{
public:
    // The ISO 639 code of the locale's language; "en" for the C locale and unknown languages.
    static QString codeForLocale(const QLocale &locale);
    // The language code of the user's first preferred language: the first entry of the standard
    // setting "AppleLanguages" when one is stored, else of the system's interface languages; "en"
    // when there is none.
    static QString firstPreferredLanguageCode();
    // The language's name in English (as in the locale "en_US").
    static QString englishName(const QString &code);
    // The language's name as the locale writes it; the C locale writes English.
    static QString nameInLocale(const QString &code, const QLocale &locale);
};
