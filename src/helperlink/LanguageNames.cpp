/*
 * Maps locales and language codes to codes and display names. codeForLocale reduces a locale to
 * its language code, with "en" as the fallback. firstPreferredLanguageCode feeds it the first
 * stored "AppleLanguages" string, or else the first system interface language. englishName tries
 * Qt's language names first, then ICU's, then the code itself. nameInLocale sends English and C
 * locales to englishName and asks ICU for the others, using a locale id that keeps the script.
 */
#include "helperlink/LanguageNames.h"

#include "foundation/NSUserDefaultsQS.h"

#include <QStringList>
#include <iterator>
#include <unicode/uloc.h>

namespace {
// ICU's name of the language in the display locale; empty when ICU knows the language not at all.
QString icuName(const QString &code, const QString &displayLocale)
{
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    // ICU writes UTF-16 into the buffer and returns the length. A name longer than the 256 units
    // sets a failure status, so it is handled like an unknown language.
    const int32_t length = uloc_getDisplayLanguage(code.toUtf8().constData(), displayLocale.toUtf8().constData(),
                                                   buffer, int32_t(std::size(buffer)), &status);
    // A result ICU only had from its default data is rejected too, so callers fall back to their
    // own choice instead.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return {};
    // UChar is ICU's 16-bit UTF-16 unit, the same layout as char16_t, so the buffer is read as is.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
}

// The locale's ICU identifier with its script ("sr_Latn_RS"), which QLocale::name() leaves out.
QString icuLocaleId(const QLocale &locale)
{
    // Parts the locale leaves open (AnyScript, AnyTerritory) are left out, so a locale with
    // neither gives just the language code, such as "de".
    QString id = QLocale::languageToCode(locale.language());
    if (locale.script() != QLocale::AnyScript)
        id += QLatin1Char('_') + QLocale::scriptToCode(locale.script());
    if (locale.territory() != QLocale::AnyTerritory)
        id += QLatin1Char('_') + QLocale::territoryToCode(locale.territory());
    return id;
}
} // namespace

QString LanguageNames::codeForLocale(const QLocale &locale)
{
    const QLocale::Language language = locale.language();
    // The C locale and AnyLanguage have no ISO code of their own to give.
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return QStringLiteral("en");
    return QLocale::languageToCode(language);
}

QString LanguageNames::firstPreferredLanguageCode()
{
    // The stored array may be missing or hold other types. Only a string first entry is used: for
    // example "de-CH" becomes QLocale("de-CH") and then "de".
    const QVariantList stored = NSUserDefaultsQS::standardUserDefaults()->arrayForKey(QStringLiteral("AppleLanguages"));
    if (!stored.isEmpty() && stored.first().typeId() == QMetaType::QString)
        return codeForLocale(QLocale(stored.first().toString()));
    // uiLanguages() puts the most preferred language first.
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QStringLiteral("en") : codeForLocale(QLocale(languages.first()));
}

QString LanguageNames::englishName(const QString &code)
{
    // An unknown code gives AnyLanguage, and both this and C are rejected so that Qt's placeholder
    // names never come back as a language name.
    const QLocale::Language language = QLocale::codeToLanguage(code);
    if (language != QLocale::AnyLanguage && language != QLocale::C)
        return QLocale::languageToString(language);
    // If ICU does not know the code either, the code itself is returned, so the result is empty
    // only for an empty code.
    const QString name = icuName(code, QStringLiteral("en_US"));
    return name.isEmpty() ? code : name;
}

QString LanguageNames::nameInLocale(const QString &code, const QLocale &locale)
{
    // English locales reuse englishName, so English text matches wherever it is shown.
    if (locale.language() == QLocale::C || locale.language() == QLocale::English)
        return englishName(code);
    // The full id with its script lets ICU choose the right writing, for example Latin rather than
    // Cyrillic for a Serbian locale.
    const QString name = icuName(code, icuLocaleId(locale));
    return name.isEmpty() ? code : name;
}
