#pragma once

#include <QFlags>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// String helpers: URL escaping and query parsing, random identifiers, time texts, escaping.
namespace NSStringQS {

// The folders of the phone's search paths, mapped onto the data root (Paths).
enum class SearchPathDirectory { Document, Library, Caches, ApplicationSupport };
// Only the user domain has these folders; the others answer nil.
enum class SearchPathDomain { User, Local, System };

// A part of a text, in UTF-16 code units as QString counts them; a search that finds nothing
// answers location NotFound and length 0.
struct TextRange
{
    static constexpr qsizetype NotFound = -1;
    qsizetype location = NotFound;
    qsizetype length = 0;
    bool found() const { return location != NotFound; }
    bool operator==(const TextRange &) const = default;
};

enum class SearchOption { CaseInsensitive = 0x1, RegularExpression = 0x2 };
Q_DECLARE_FLAGS(SearchOptions, SearchOption)

// n characters drawn uniformly from "0123456789abcdefghijklmnopqrstuvwxyz"; "" for n <= 0.
QString randomString(qsizetype n);
// A new UUID in its 36-character upper-case form.
QString makeUUID();
// The folder, or a null string when the domain has none.
QString userDirectoryOfType(SearchPathDirectory type, SearchPathDomain domain = SearchPathDomain::User);
// "mm:ss" below an hour, else "h:mm:ss"; a leading "-" for negative values.
QString timeStringFromSecs(qint64 secs);
// "05m 09s" below an hour, "1h 02m 03s" from an hour on; 0 and below give "00m <secs>s".
QString timeStringFromSecsWithLetters(qint64 secs);
// The local date and time of the moment in the current locale's styles.
QString dateTimeFromSecsSince1970(qint64 secs, QLocale::FormatType dateStyle, QLocale::FormatType timeStyle);

// Percent-escaped UTF-8 with everything but letters, digits and "-._~" escaped, so the reserved
// characters ";/?:@&=+$,", "#", "%" and spaces survive as one query value.
QString fullyEscapedStringForUrl(const QString &text);
// The text before the first "?".
QString pathByRemovingParameters(const QString &text);
// The query of a URL-like text as a dictionary of strings; nil when there is no "?".
// A further "?" separates like "&"; values are percent-unescaped, keys never.
std::optional<QVariantMap> attributesFromMessage(const QString &text, bool lowercaseKey, bool lowercaseValue);
// "scheme://host/a" + "b" → "scheme://host/a/b"; null when the text has no single ":/".
QString urlStringByAppendingPathComponent(const QString &text, const QString &component);

// Backslash, double quote, newline and tab written as \\, \", \n, \t, and back.
QString stringByAddingSlashEscapes(const QString &text);
QString stringByRemovingSlashEscapes(const QString &text);
// "&", ">" and "<" as HTML entities.
QString stringByReplacingBadCharactersWithEntities(const QString &text);
// A null substring counts as found; an empty one as not found.
bool hasSubstring(const QString &text, const QString &substring, Qt::CaseSensitivity cs = Qt::CaseSensitive);
// The leading hexadecimal number (optional spaces and "0x"), 0 when none; saturates.
quint64 hexValue(const QString &text);
QString stringByRemovingPrefix(const QString &text, const QString &prefix);
QString stringByRemovingSuffix(const QString &text, const QString &suffix);
// Equality of the canonically decomposed forms.
bool isEqualToStringIgnoringUnicodeIssues(const QString &a, const QString &b);
// Split on separator except between a pair of protectors, which stay in the pieces:
// a,"b,c",d → a / "b,c" / d.
QStringList componentsSeparatedByString(const QString &text, const QString &separator, const QString &protector);
QString stringByWrappingWithString(const QString &text, const QString &wrapper);
// True when the text is exactly an integer's plain form ("007", " 5" and "+5" are not).
bool isInteger(const QString &text);

// The first occurrence of string within range (cut to the text); a null string gives an empty range
// at range's start, an empty one or an invalid regular expression finds nothing.
TextRange rangeOfStringAllowingNil(const QString &text, const QString &string, SearchOptions options, TextRange range);
// The same, except that a search for a double quote finds a single quote as well, whichever
// comes first.
TextRange rangeOfStringAllowingNilMagicQuotes(const QString &text, const QString &string, SearchOptions options,
                                              TextRange range);
// Whether the search above takes regular expressions: ".*" is looked for in "Test".
bool supportsNSRegularExpressionSearch();
// A string as it is and a number as "%@" writes it, so both format alike; null for anything else.
QString stringValue(const QVariant &value);
// Logs the text's length and each UTF-16 code unit with its index, one line each.
void logStringComponents(const QString &text);

} // namespace NSStringQS

Q_DECLARE_OPERATORS_FOR_FLAGS(NSStringQS::SearchOptions)
