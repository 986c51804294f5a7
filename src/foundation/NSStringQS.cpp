/*
 * Standalone string helpers: random and unique identifiers, standard folder paths, durations and
 * dates as text, URL query parsing and path joining, backslash and entity escaping, hex parsing,
 * prefix and suffix trimming, protected splitting and range searches. The range searches share
 * rangeOfStringAllowingNil. urlStringByAppendingPathComponent relies on the local path joiner.
 */
#include "foundation/NSStringQS.h"

#include "platform/Paths.h"
#include "platform/PlistEqual.h"
#include "platform/QsFormat.h"

#include <QDateTime>
#include <QDebug>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <limits>

namespace NSStringQS {

QString randomString(qsizetype n)
{
    static const QString alphabet = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
    QString result;
    if (n <= 0)
        return result;
    result.reserve(n);
    QRandomGenerator *generator = QRandomGenerator::global();
    for (qsizetype i = 0; i < n; ++i)
        result.append(alphabet.at(generator->bounded(int(alphabet.size()))));
    return result;
}

QString makeUUID()
{
    // Uppercase and without braces: 36 characters of hex digits and hyphens in 8-4-4-4-12 groups.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString userDirectoryOfType(SearchPathDirectory type, SearchPathDomain domain)
{
    // Only the user domain has folders here; any other domain gives a null string.
    if (domain != SearchPathDomain::User)
        return {};
    switch (type) {
    case SearchPathDirectory::Document:
        return Paths::documentsDir();
    case SearchPathDirectory::Library:
        // Library has no helper of its own and sits directly under the data root.
        return Paths::dataRoot() + QStringLiteral("/Library");
    case SearchPathDirectory::Caches:
        return Paths::cachesDir();
    case SearchPathDirectory::ApplicationSupport:
        return Paths::appSupportDir();
    }
    return {};
}

QString timeStringFromSecs(qint64 secs)
{
    const QString sign = secs < 0 ? QStringLiteral("-") : QString();
    // Unsigned so that the most negative value has a magnitude too.
    const quint64 magnitude = secs < 0 ? 0 - quint64(secs) : quint64(secs);
    // Examples: -75 gives "-01:15"; 3725 gives "1:02:05", with the hours unpadded.
    if (magnitude < 3600)
        return qsFormat(QStringLiteral("%@%02ld:%02ld"), sign, magnitude / 60, magnitude % 60);
    return qsFormat(QStringLiteral("%@%ld:%02ld:%02ld"), sign, magnitude / 3600, (magnitude / 60) % 60,
                    magnitude % 60);
}

QString timeStringFromSecsWithLetters(qint64 secs)
{
    // Examples: 75 gives "01m 15s", 3725 gives "1h 02m 05s", and 0 falls through to "00m 00s".
    if (secs > 0 && secs < 3600)
        return qsFormat(QStringLiteral("%02ldm %02lds"), secs / 60, secs % 60);
    if (secs >= 3600)
        return qsFormat(QStringLiteral("%ldh %02ldm %02lds"), secs / 3600, (secs / 60) % 60, secs % 60);
    return qsFormat(QStringLiteral("%02ldm %02lds"), 0, secs);
}

QString dateTimeFromSecsSince1970(qint64 secs, QLocale::FormatType dateStyle, QLocale::FormatType timeStyle)
{
    // The seconds are read as UTC, then shown in local time with the default locale's date and
    // time formats.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toLocalTime();
    const QLocale locale;
    return locale.toString(local.date(), dateStyle) + QLatin1Char(' ') + locale.toString(local.time(), timeStyle);
}

QString fullyEscapedStringForUrl(const QString &text)
{
    // Everything but letters, digits and "-._~" is percent-encoded, including "/" and "?".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString pathByRemovingParameters(const QString &text)
{
    const qsizetype q = text.indexOf(QLatin1Char('?'));
    return q < 0 ? text : text.left(q);
}

std::optional<QVariantMap> attributesFromMessage(const QString &text, bool lowercaseKey, bool lowercaseValue)
{
    // Text after every "?" counts: the parts after the first are joined with "&" and split into
    // pairs. Example: "x?a=1&B=%41?c" gives {a: "1", B: "A", c: ""} with no lowercasing. Text with
    // no "?" gives nullopt.
    QStringList parts = text.split(QLatin1Char('?'));
    if (parts.size() < 2)
        return std::nullopt;
    parts.removeFirst();
    QVariantMap result;
    const QStringList pieces = parts.join(QLatin1Char('&')).split(QLatin1Char('&'));
    for (const QString &piece : pieces) {
        const QStringList pair = piece.split(QLatin1Char('='));
        if (pair.size() > 2)
            continue; // a value holding "=" is not ours to guess
        QString key = pair.at(0);
        QString value = pair.size() == 2 ? pair.at(1) : QString();
        // Lowercasing happens before percent-decoding, so an escaped capital such as "%41" still
        // decodes to uppercase.
        if (lowercaseValue)
            value = value.toLower();
        value = QUrl::fromPercentEncoding(value.toUtf8());
        if (lowercaseKey)
            key = key.toLower();
        result.insert(key, value);
    }
    return result;
}

namespace {
// The platform's path joining: one "/" between, repeated slashes collapsed, no trailing slash.
QString appendPathComponent(const QString &base, const QString &component)
{
    static const QRegularExpression repeatedSlashes(QStringLiteral("/{2,}"));
    QString joined = base.isEmpty() ? component : base + QLatin1Char('/') + component;
    joined.replace(repeatedSlashes, QStringLiteral("/"));
    // A lone "/" is kept; any longer result loses its one trailing slash.
    if (joined.size() > 1 && joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    return joined;
}
} // namespace

QString urlStringByAppendingPathComponent(const QString &text, const QString &component)
{
    const QStringList parts = text.split(QStringLiteral(":/"));
    if (parts.size() != 2)
        return {};
    return parts.at(0) + QStringLiteral(":/") + appendPathComponent(parts.at(1), component);
}

QString stringByAddingSlashEscapes(const QString &text)
{
    QString result = text;
    // Backslashes are doubled first so that the escapes added by the later replacements are not
    // doubled again.
    result.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    result.replace(QStringLiteral("\""), QStringLiteral("\\\""));
    result.replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    result.replace(QStringLiteral("\t"), QStringLiteral("\\t"));
    return result;
}

QString stringByRemovingSlashEscapes(const QString &text)
{
    // One pass, so that an escaped backslash followed by "n" stays a backslash and an "n".
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only \\, \", \n and \t are undone. Any other pair, or a backslash at the very end, is
        // copied as it stands.
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == u'\\' || next == u'"') {
                result.append(next);
                ++i;
                continue;
            }
            if (next == u'n' || next == u't') {
                result.append(next == u'n' ? u'\n' : u'\t');
                ++i;
                continue;
            }
        }
        result.append(c);
    }
    return result;
}

QString stringByReplacingBadCharactersWithEntities(const QString &text)
{
    QString result = text;
    // Ampersands are replaced first so that the entities added next are not escaped a second time.
    result.replace(QStringLiteral("&"), QStringLiteral("&amp;"));
    result.replace(QStringLiteral(">"), QStringLiteral("&gt;"));
    result.replace(QStringLiteral("<"), QStringLiteral("&lt;"));
    return result;
}

bool hasSubstring(const QString &text, const QString &substring, Qt::CaseSensitivity cs)
{
    // A null substring always matches, while an empty non-null one never does.
    if (substring.isNull())
        return true;
    return !substring.isEmpty() && text.contains(substring, cs);
}

quint64 hexValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    auto digit = [&text](qsizetype at) -> int {
        if (at >= text.size())
            return -1;
        const char16_t u = text.at(at).unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    };
    // A "0x" or "0X" prefix is skipped only when a hex digit follows, so "0x" alone reads as 0.
    // Example: "  0x1F!" skips the spaces and the prefix, reads 1 and F, stops at "!" and gives
    // 31.
    if (digit(i) == 0 && i + 1 < text.size() && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')
        && digit(i + 2) >= 0)
        i += 2;
    quint64 value = 0;
    for (int d = digit(i); d >= 0; d = digit(++i)) {
        // Checked before shifting: any value up to max >> 4 still fits after value * 16 + 15.
        // Longer input therefore saturates at the maximum.
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            return std::numeric_limits<quint64>::max();
        value = value * 16 + quint64(d);
    }
    return value;
}

QString stringByRemovingPrefix(const QString &text, const QString &prefix)
{
    // An empty prefix leaves the text as it is.
    return !prefix.isEmpty() && text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

QString stringByRemovingSuffix(const QString &text, const QString &suffix)
{
    return !suffix.isEmpty() && text.endsWith(suffix) ? text.left(text.size() - suffix.size()) : text;
}

bool isEqualToStringIgnoringUnicodeIssues(const QString &a, const QString &b)
{
    // Both sides are decomposed (NFD), so a precomposed "é" equals "e" followed by a combining
    // accent.
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

QStringList componentsSeparatedByString(const QString &text, const QString &separator, const QString &protector)
{
    if (separator.isEmpty())
        return {text};
    QStringList pieces;
    QString current;
    // Each protector toggles protection and stays in the piece, and separators inside a protected
    // part are kept. Example: a,"b,c",d split on "," with a double-quote protector gives three
    // pieces: a, "b,c" with its quotes, and d. An empty text gives one empty piece.
    bool protectedPart = false;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!protector.isEmpty() && QStringView(text).mid(i).startsWith(protector)) {
            protectedPart = !protectedPart;
            current.append(protector);
            i += protector.size();
        } else if (!protectedPart && QStringView(text).mid(i).startsWith(separator)) {
            pieces.append(current);
            current.clear();
            i += separator.size();
        } else {
            current.append(text.at(i));
            ++i;
        }
    }
    // The last piece is always added, so a trailing separator yields an empty final piece.
    pieces.append(current);
    return pieces;
}

QString stringByWrappingWithString(const QString &text, const QString &wrapper)
{
    return wrapper + text + wrapper;
}

bool isInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Comparing with the canonical form rejects "+12", "012", "-0" and surrounding spaces, even
    // when they parse.
    return ok && QString::number(value) == text;
}

TextRange rangeOfStringAllowingNil(const QString &text, const QString &string, SearchOptions options, TextRange range)
{
    // A null search string is found as an empty range at the requested location; an empty non-null
    // one is not found.
    if (string.isNull())
        return {range.location, 0};
    if (string.isEmpty())
        return {};
    // The range is clamped to the text, and results are positions in the whole text. Example: in
    // "Hello" with range {1, 3} the search sees "ell", finds "l" at 1 within it and returns {2,
    // 1}.
    const qsizetype from = qBound(qsizetype(0), range.location, text.size());
    const qsizetype length = qBound(qsizetype(0), range.length, text.size() - from);
    const QStringView within = QStringView(text).mid(from, length);
    const bool caseInsensitive = options.testFlag(SearchOption::CaseInsensitive);
    if (options.testFlag(SearchOption::RegularExpression)) {
        const QRegularExpression pattern(string, caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                                 : QRegularExpression::NoPatternOption);
        // An invalid pattern counts as no match.
        const QRegularExpressionMatch match = pattern.isValid() ? pattern.match(within) : QRegularExpressionMatch();
        if (!match.hasMatch())
            return {};
        return {from + match.capturedStart(), match.capturedLength()};
    }
    const qsizetype at = within.indexOf(string, 0, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return at < 0 ? TextRange() : TextRange{from + at, string.size()};
}

TextRange rangeOfStringAllowingNilMagicQuotes(const QString &text, const QString &string, SearchOptions options,
                                              TextRange range)
{
    // Only a search for a double quote also looks for a single quote, and whichever comes first
    // wins. When the double quote is absent or later, the single-quote result is returned, found
    // or not.
    if (string != QLatin1String("\""))
        return rangeOfStringAllowingNil(text, string, options, range);
    const TextRange doubleQuote = rangeOfStringAllowingNil(text, string, options, range);
    const TextRange singleQuote = rangeOfStringAllowingNil(text, QStringLiteral("'"), options, range);
    return doubleQuote.found() && (!singleQuote.found() || doubleQuote.location < singleQuote.location) ? doubleQuote
                                                                                                      : singleQuote;
}

bool supportsNSRegularExpressionSearch()
{
    const QString test = QStringLiteral("Test");
    // True when the pattern ".*" finds a match in "Test".
    return rangeOfStringAllowingNil(test, QStringLiteral(".*"), SearchOption::RegularExpression, {0, test.size()})
        .found();
}

QString stringValue(const QVariant &value)
{
    // Only strings and numbers have a string value; anything else, nil included, gives a null
    // string.
    return value.typeId() == QMetaType::QString || plistIsNumber(value) ? qsDescription(value) : QString();
}

void logStringComponents(const QString &text)
{
    qInfo().noquote() << qsFormat("string length %lu", quint64(text.size()));
    // One line per UTF-16 unit with its index, so a surrogate pair shows as two lines.
    for (qsizetype i = 0; i < text.size(); ++i)
        qInfo().noquote() << qsFormat("%d - %C", qint64(i), text.at(i));
}

} // namespace NSStringQS
