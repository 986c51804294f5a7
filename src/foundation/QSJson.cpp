/*
 * Converts between QVariant trees and JSON text. Writing walks the variant recursively into
 * QJsonValue nodes, stopping at the first unsupported type or non-finite number, and hands the
 * finished object or array to QJsonDocument. Reading decodes the bytes as strict UTF-8 and runs a
 * recursive-descent Parser that keeps integral literals as qint64 and anything with a fraction or
 * exponent as double. Each public reader and writer logs its failure and returns a null value; the
 * mutable readers and the OrNull helpers only forward or filter.
 */
#include "foundation/QSJson.h"

#include "platform/Logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <charconv>
#include <cmath>
#include <limits>

QS_FIXED_LOGGING(QSJson, 7)

namespace {

// ---- writing

bool toJsonValue(const QVariant &value, QJsonValue *out, QString *error);

// Converts elements in order; the first failure leaves error set and returns false at once, with
// out holding only the elements converted before it.
bool toJsonArray(const QVariantList &list, QJsonArray *out, QString *error)
{
    for (const QVariant &element : list) {
        QJsonValue v;
        if (!toJsonValue(element, &v, error))
            return false;
        out->append(v);
    }
    return true;
}

// Same contract as toJsonArray, for each key and value of the map.
bool toJsonObject(const QVariantMap &map, QJsonObject *out, QString *error)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QJsonValue v;
        if (!toJsonValue(it.value(), &v, error))
            return false;
        out->insert(it.key(), v);
    }
    return true;
}

// Chooses the JSON form by the variant's type id; an invalid variant and nullptr both become JSON
// null.
bool toJsonValue(const QVariant &value, QJsonValue *out, QString *error)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        *out = QJsonValue(QJsonValue::Null);
        return true;
    case QMetaType::Bool:
        *out = QJsonValue(value.toBool());
        return true;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        *out = QJsonValue(value.toLongLong());
        return true;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Values above qint64's maximum can only be kept as a double, losing exactness: 2^63 + 1
        // is written as 2^63.
        const quint64 u = value.toULongLong();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            *out = QJsonValue(double(u));
        else
            *out = QJsonValue(qint64(u));
        return true;
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        // NaN and the infinities have no JSON form, so they fail the whole write instead of being
        // written.
        if (!std::isfinite(d)) {
            *error = QStringLiteral("Invalid number value (%1) in JSON write").arg(d);
            return false;
        }
        *out = QJsonValue(d);
        return true;
    }
    case QMetaType::QString:
        *out = QJsonValue(value.toString());
        return true;
    case QMetaType::QVariantList:
    // A QStringList converts through toList() into string variants, so it is written as an array
    // of strings.
    case QMetaType::QStringList: {
        QJsonArray array;
        if (!toJsonArray(value.toList(), &array, error))
            return false;
        *out = array;
        return true;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        if (!toJsonObject(value.toMap(), &object, error))
            return false;
        *out = object;
        return true;
    }
    // Any type not listed, such as QByteArray, fails the write and names its type in the error.
    default:
        *error = QStringLiteral("Invalid type in JSON write (%1)").arg(QString::fromLatin1(value.typeName()));
        return false;
    }
}

// ---- reading: our own parser, because QJsonDocument turns 1.0 and 1e3 into integers

constexpr int maxDepth = 512;

// The value of one hexadecimal digit in either case, or -1 for any other character, which
// parseHex4 treats as an error.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads one JSON text from a borrowed string: pos_ is the index of the next unread character,
// depth_ counts the open arrays and objects, and fail() records the message with the position.
// Only a reference to the text is kept, so the string must outlive the parser.
class Parser
{
public:
    explicit Parser(const QString &text) : s_(text) {}

    // Accepts exactly one object or array with optional surrounding whitespace; a bare scalar such
    // as 42, or trailing text as in "{} x", is rejected.
    bool parseDocument(QVariant *out)
    {
        skipSpace();
        if (atEnd())
            return fail(QStringLiteral("No value"));
        if (s_.at(pos_) != u'{' && s_.at(pos_) != u'[')
            return fail(QStringLiteral("JSON text did not start with array or object"));
        if (!parseValue(out))
            return false;
        skipSpace();
        if (!atEnd())
            return fail(QStringLiteral("Garbage at end"));
        return true;
    }

    QString error() const { return error_; }

private:
    bool atEnd() const { return pos_ >= s_.size(); }

    // Always returns false, so callers can write return fail(...); the message ends with the
    // stopping index, e.g. "Invalid value around character 3.".
    bool fail(const QString &what)
    {
        error_ = QStringLiteral("%1 around character %2.").arg(what).arg(pos_);
        return false;
    }

    // Skips only the four JSON whitespace characters; other Unicode spaces remain and make the
    // next step fail.
    void skipSpace()
    {
        while (!atEnd()) {
            const QChar c = s_.at(pos_);
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                return;
            ++pos_;
        }
    }

    // mid() clips at the end of the text, so a truncated "tru" compares unequal and fails instead
    // of reading past the end.
    bool expectWord(QStringView word)
    {
        if (QStringView(s_).mid(pos_, word.size()) != word)
            return fail(QStringLiteral("Invalid value"));
        pos_ += word.size();
        return true;
    }

    // Dispatches on the first non-space character; for t, f and n the result is assigned first and
    // expectWord then confirms the whole keyword.
    bool parseValue(QVariant *out)
    {
        skipSpace();
        if (atEnd())
            return fail(QStringLiteral("Unexpected end of text"));
        const QChar c = s_.at(pos_);
        switch (c.unicode()) {
        case u'{':
            return parseObject(out);
        case u'[':
            return parseArray(out);
        case u'"': {
            QString text;
            if (!parseString(&text))
                return false;
            *out = text;
            return true;
        }
        case u't':
            *out = true;
            return expectWord(u"true");
        case u'f':
            *out = false;
            return expectWord(u"false");
        case u'n':
            *out = QVariant();
            return expectWord(u"null");
        default:
            // A leading '+' or '.' falls to the invalid case, since a JSON number may start only
            // with '-' or a digit.
            if (c == u'-' || (c >= u'0' && c <= u'9'))
                return parseNumber(out);
            return fail(QStringLiteral("Invalid value"));
        }
    }

    bool parseObject(QVariant *out)
    {
        // The limit is checked before '{' is consumed, so the 513th nested container fails; depth_
        // is lowered only on success, which suffices because any failure ends the whole parse.
        if (++depth_ > maxDepth)
            return fail(QStringLiteral("Too many nested arrays or dictionaries"));
        ++pos_; // '{'
        QVariantMap map;
        skipSpace();
        if (!atEnd() && s_.at(pos_) == u'}') {
            ++pos_;
        } else {
            for (;;) {
                skipSpace();
                // Keys must be quoted strings; a trailing comma as in {"a":1,} fails here, because
                // after the comma the loop expects another key.
                if (atEnd() || s_.at(pos_) != u'"')
                    return fail(QStringLiteral("No string key for value in object"));
                QString key;
                if (!parseString(&key))
                    return false;
                skipSpace();
                if (atEnd() || s_.at(pos_) != u':')
                    return fail(QStringLiteral("No value for key in object"));
                ++pos_;
                QVariant value;
                if (!parseValue(&value))
                    return false;
                // A repeated key overwrites the earlier entry: {"a":1,"a":2} reads as a map with a
                // = 2.
                map.insert(key, value);
                skipSpace();
                if (atEnd())
                    return fail(QStringLiteral("Unterminated object"));
                if (s_.at(pos_) == u'}') {
                    ++pos_;
                    break;
                }
                if (s_.at(pos_) != u',')
                    return fail(QStringLiteral("Badly formed object"));
                ++pos_;
            }
        }
        --depth_;
        *out = map;
        return true;
    }

    // Mirrors parseObject for arrays; [1,] fails inside parseValue, because ']' is not a value.
    bool parseArray(QVariant *out)
    {
        if (++depth_ > maxDepth)
            return fail(QStringLiteral("Too many nested arrays or dictionaries"));
        ++pos_; // '['
        QVariantList list;
        skipSpace();
        if (!atEnd() && s_.at(pos_) == u']') {
            ++pos_;
        } else {
            for (;;) {
                QVariant value;
                if (!parseValue(&value))
                    return false;
                list.append(value);
                skipSpace();
                if (atEnd())
                    return fail(QStringLiteral("Unterminated array"));
                if (s_.at(pos_) == u']') {
                    ++pos_;
                    break;
                }
                if (s_.at(pos_) != u',')
                    return fail(QStringLiteral("Badly formed array"));
                ++pos_;
            }
        }
        --depth_;
        *out = list;
        return true;
    }

    // Reads exactly four hex digits into one UTF-16 code unit, moving pos_ past each: "00e9" gives
    // 0xE9.
    bool parseHex4(char16_t *out)
    {
        char16_t value = 0;
        for (int i = 0; i < 4; ++i, ++pos_) {
            const int digit = atEnd() ? -1 : hexDigit(s_.at(pos_));
            if (digit < 0)
                return fail(QStringLiteral("Invalid unicode escape sequence"));
            value = char16_t(value * 16 + digit);
        }
        *out = value;
        return true;
    }

    // Called with pos_ on the opening quote; collects the unescaped text and leaves pos_ just
    // after the closing quote.
    bool parseString(QString *out)
    {
        ++pos_; // opening quote
        QString text;
        for (;;) {
            if (atEnd())
                return fail(QStringLiteral("Unterminated string"));
            const QChar c = s_.at(pos_++);
            if (c == u'"')
                break;
            // Raw characters below U+0020, such as a literal newline, must be escaped in JSON.
            if (c.unicode() < 0x20)
                return fail(QStringLiteral("Unescaped control character"));
            if (c != u'\\') {
                text.append(c);
                continue;
            }
            if (atEnd())
                return fail(QStringLiteral("Unterminated string"));
            const QChar e = s_.at(pos_++);
            switch (e.unicode()) {
            case u'"': text.append(u'"'); break;
            case u'\\': text.append(u'\\'); break;
            case u'/': text.append(u'/'); break;
            case u'b': text.append(u'\b'); break;
            case u'f': text.append(u'\f'); break;
            case u'n': text.append(u'\n'); break;
            case u'r': text.append(u'\r'); break;
            case u't': text.append(u'\t'); break;
            case u'u': {
                char16_t unit = 0;
                if (!parseHex4(&unit))
                    return false;
                if (QChar::isLowSurrogate(unit))
                    return fail(QStringLiteral("Unpaired low surrogate"));
                if (QChar::isHighSurrogate(unit)) {
                    char16_t low = 0;
                    if (QStringView(s_).mid(pos_, 2) != u"\\u")
                        return fail(QStringLiteral("Unpaired high surrogate"));
                    pos_ += 2;
                    if (!parseHex4(&low))
                        return false;
                    if (!QChar::isLowSurrogate(low))
                        return fail(QStringLiteral("Unpaired high surrogate"));
                    text.append(QChar(unit));
                    text.append(QChar(low));
                } else {
                    text.append(QChar(unit));
                }
                break;
            }
            default:
                return fail(QStringLiteral("Invalid escape sequence"));
            }
        }
        *out = text;
        return true;
    }

    // Scans the longest well-formed number first, then converts the scanned text. A leading 0 is
    // taken alone, so in [012] the number ends after the 0 and the array then fails as badly
    // formed.
    bool parseNumber(QVariant *out)
    {
        const qsizetype start = pos_;
        auto digits = [this] {
            const qsizetype from = pos_;
            while (!atEnd() && s_.at(pos_) >= u'0' && s_.at(pos_) <= u'9')
                ++pos_;
            return pos_ - from;
        };
        // Stays true only without fraction and exponent: 2.5 and 2E2 become doubles, 200 a qint64.
        bool integral = true;
        if (s_.at(pos_) == u'-')
            ++pos_;
        if (!atEnd() && s_.at(pos_) == u'0')
            ++pos_;
        else if (digits() == 0)
            return fail(QStringLiteral("Invalid number"));
        if (!atEnd() && s_.at(pos_) == u'.') {
            integral = false;
            ++pos_;
            if (digits() == 0)
                return fail(QStringLiteral("Invalid number"));
        }
        if (!atEnd() && (s_.at(pos_) == u'e' || s_.at(pos_) == u'E')) {
            integral = false;
            ++pos_;
            if (!atEnd() && (s_.at(pos_) == u'+' || s_.at(pos_) == u'-'))
                ++pos_;
            if (digits() == 0)
                return fail(QStringLiteral("Invalid number"));
        }
        // The scanned characters are all ASCII digits, signs, '.' and 'e', so the Latin-1 form is
        // exact for from_chars.
        const QByteArray number = QStringView(s_).mid(start, pos_ - start).toLatin1();
        const char *first = number.constData();
        const char *last = first + number.size();
        if (integral) {
            qint64 n = 0;
            const auto [ptr, ec] = std::from_chars(first, last, n);
            // from_chars must consume the whole text; 9223372036854775808 overflows qint64,
            // reports an error, and is read again below as a double.
            if (ec == std::errc() && ptr == last) {
                *out = n;
                return true;
            }
            // Beyond 64 bits: fall through to a double, as the platform reader does.
        }
        double d = 0;
        const auto [ptr, ec] = std::from_chars(first, last, d);
        // An overflowing exponent such as 1e400 fails here rather than becoming infinity.
        if (ec != std::errc() || ptr != last || !std::isfinite(d))
            return fail(QStringLiteral("Number out of range"));
        *out = d;
        return true;
    }

    const QString &s_;
    qsizetype pos_ = 0;
    int depth_ = 0;
    QString error_;
};

} // namespace

namespace QSJson {

QByteArray qsJsonData(const QVariant &value, bool prettyPrint, bool allowProxy)
{
    // Asking for proxies always logs and returns a null array, whatever the value.
    if (allowProxy) {
        QSLogError("proxy-aware JSON writer not included: cannot generate JSON for %@", value);
        return {};
    }
    QString error;
    QJsonDocument document;
    // Only a map or list may be the top level; anything else, even a single string, sets an error.
    // A conversion error is written into error, so an empty error means the document was filled.
    if (value.typeId() == QMetaType::QVariantMap) {
        QJsonObject object;
        if (toJsonObject(value.toMap(), &object, &error))
            document.setObject(object);
    } else if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        QJsonArray array;
        if (toJsonArray(value.toList(), &array, &error))
            document.setArray(array);
    } else {
        error = QStringLiteral("Invalid top-level type in JSON write");
    }
    if (!error.isEmpty()) {
        QSLogError("error generating NSJSONSerialization data: %@ - %@", error, value);
        return {};
    }
    // Compact output has no whitespace between tokens; Indented uses QJsonDocument's pretty
    // layout.
    return document.toJson(prettyPrint ? QJsonDocument::Indented : QJsonDocument::Compact);
}

QString qsJsonString(const QVariant &value)
{
    const QByteArray data = qsJsonData(value);
    // A failed write comes back as a null QString, not an empty one, so callers can tell failure
    // apart.
    return data.isNull() ? QString() : QString::fromUtf8(data);
}

QVariant qsJsonObject(const QByteArray &data)
{
    // Stateless decoding treats the bytes as one complete text; any invalid or truncated UTF-8
    // sequence sets hasError, and the parser is then never run.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data);
    QString error;
    QVariant result;
    if (decoder.hasError()) {
        error = QStringLiteral("The data is not valid UTF-8 text.");
    } else {
        Parser parser(text);
        if (!parser.parseDocument(&result))
            error = parser.error();
    }
    if (!error.isEmpty()) {
        QSLogError("error generating json object: %@ - %@", error, data);
        return {};
    }
    return result;
}

QVariant qsJsonObject(const QString &text)
{
    // Re-encodes to UTF-8, so both overloads share one strict path.
    return qsJsonObject(text.toUtf8());
}

QVariant qsJsonObjectMutable(const QByteArray &data, bool mutableContainers)
{
    // mutableContainers has no effect on the result.
    Q_UNUSED(mutableContainers)
    return qsJsonObject(data);
}

QVariant qsMutableJsonObject(const QByteArray &data)
{
    return qsJsonObject(data);
}

QVariant qsMutableJsonObject(const QString &text)
{
    return qsJsonObject(text);
}

QVariant dictionaryOrNull(const QVariant &value)
{
    // Checks the exact type id, so any other map type, such as QVariantHash, gives nil.
    return value.typeId() == QMetaType::QVariantMap ? value : QVariant();
}

QVariant mutableDictionaryOrNull(const QVariant &value)
{
    return dictionaryOrNull(value);
}

QVariant arrayOrNull(const QVariant &value)
{
    // Both QVariantList and QStringList count as arrays, matching what the writer accepts at the
    // top level.
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList ? value
                                                                                                 : QVariant();
}

QVariant mutableArrayOrNull(const QVariant &value)
{
    return arrayOrNull(value);
}

} // namespace QSJson
