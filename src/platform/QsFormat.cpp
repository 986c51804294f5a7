/*
 * Expands a printf-style format over a list of QVariants in one left-to-right pass. Each specifier
 * is parsed for flags, width, precision and skipped length modifiers. The next argument is then
 * converted to text and padded. qsDescription builds the "%@" text, recursing into lists and maps.
 * Numbers go through describeNumber, and floating conversions go through the C library.
 */
#include "platform/QsFormat.h"

#include "platform/PlistEqual.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

namespace {
// Gives the shortest plain form: bools as 1 or 0, unsigned types without a sign, floats to 15
// significant digits, e.g. 1.0/3 gives "0.333333333333333".
QString describeNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Float:
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
        return QString::number(v.toULongLong());
    default:
        return QString::number(v.toLongLong());
    }
}

// The C library rounds as the platform's formatter does (2.25 with "%.1f" gives 2.2).
QString formatFloating(double value, char conversion, int precision)
{
    // Builds "%.*f" (or e, g, F) so that precision is passed as an argument; no precision means 6,
    // so 3.14159 with "%f" gives "3.141590".
    const char spec[] = {'%', '.', '*', conversion, '\0'};
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, spec, precision < 0 ? 6 : precision, value);
    return QString::fromLatin1(buffer);
}

// With zero fill, a leading sign stays in front of the zeros: "-42" to width 5 gives "-0042".
QString pad(QString text, int width, bool left, QChar fill)
{
    if (width <= text.size())
        return text;
    const QString padding(width - text.size(), fill);
    if (left)
        return text + padding;
    if (fill == QLatin1Char('0') && (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))))
        return text.left(1) + padding + text.mid(1);
    return padding + text;
}
} // namespace

QString qsDescription(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("(null)");
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        // The length is the full size, but at most the first 32 bytes are shown in hex.
        return QStringLiteral("{length = %1, bytes = 0x%2}")
            .arg(value.toByteArray().size())
            .arg(QString::fromLatin1(value.toByteArray().left(32).toHex()));
    case QMetaType::QDateTime:
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList parts;
        for (const QVariant &v : value.toList())
            parts << qsDescription(v);
        return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QStringList parts;
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in key order, so a hash's description is sorted by key too.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << it.key() + QStringLiteral(" = ") + qsDescription(it.value());
        return QStringLiteral("{") + parts.join(QStringLiteral("; ")) + QStringLiteral("}");
    }
    default:
        break;
    }
    // Reached for the number and bool types after the switch; any other type uses QVariant's
    // string conversion.
    if (plistIsNumber(value))
        return describeNumber(value);
    return value.toString();
}

QString qsFormatList(const QString &format, const QVariantList &args)
{
    QString out;
    out.reserve(format.size() + 16 * args.size());
    // Index of the next argument, advanced only by a conversion that consumes one.
    qsizetype next = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        // A lone '%' as the last character is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= n) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        if (format.at(j) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i = j;
            continue;
        }
        bool left = false, plus = false, zero = false, space = false;
        for (; j < n; ++j) {
            const QChar f = format.at(j);
            if (f == QLatin1Char('-')) left = true;
            else if (f == QLatin1Char('+')) plus = true;
            else if (f == QLatin1Char('0')) zero = true;
            else if (f == QLatin1Char(' ')) space = true;
            else break;
        }
        int width = 0;
        while (j < n && format.at(j).isDigit())
            width = width * 10 + format.at(j++).digitValue();
        int precision = -1;
        if (j < n && format.at(j) == QLatin1Char('.')) {
            precision = 0;
            ++j;
            while (j < n && format.at(j).isDigit())
                precision = precision * 10 + format.at(j++).digitValue();
        }
        // Length modifiers carry no meaning here because every argument is already widened into a
        // QVariant, so they are skipped.
        while (j < n && QStringLiteral("lhqzjt").contains(format.at(j)))
            ++j;
        if (j >= n) { // a dangling specifier is copied as it is
            out += format.mid(i);
            break;
        }
        const QChar conv = format.at(j);
        // A missing argument is nil, which %@ and %s show as "(null)" and numeric conversions read
        // as 0.
        const QVariant arg = next < args.size() ? args.at(next) : QVariant();
        QString text;
        bool numeric = true;
        switch (conv.unicode()) {
        case '@':
            text = qsDescription(arg);
            numeric = false;
            break;
        case 'd':
        case 'i':
            text = QString::number(arg.toLongLong());
            // Precision on an integer sets its minimum digits: "%.3d" with 7 gives "007".
            if (precision >= 0)
                text = pad(text, precision, false, QLatin1Char('0'));
            break;
        case 'u':
            text = QString::number(arg.toULongLong());
            break;
        case 'x':
            text = QString::number(arg.toULongLong(), 16);
            break;
        case 'X':
            text = QString::number(arg.toULongLong(), 16).toUpper();
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'g':
            text = formatFloating(arg.toDouble(), char(conv.unicode()), precision);
            break;
        case 'C':
        case 'c':
            // A QChar is used as it is; any other value is read as a UTF-16 code unit, so 65 gives
            // "A".
            text = arg.typeId() == QMetaType::QChar ? QString(arg.toChar())
                                                     : QString(QChar(char16_t(arg.toUInt())));
            numeric = false;
            break;
        case 's':
            text = arg.isValid() ? arg.toString() : QStringLiteral("(null)");
            // Precision caps the length: "%.2s" with "abc" gives "ab".
            if (precision >= 0)
                text.truncate(precision);
            numeric = false;
            break;
        default: // unknown conversion: copy it through, consume nothing
            out += format.mid(i, j - i + 1);
            i = j;
            continue;
        }
        ++next;
        // '+' wins over ' ', and neither is added to text that already starts with '-'.
        if (numeric && !text.startsWith(QLatin1Char('-'))) {
            if (plus)
                text.prepend(QLatin1Char('+'));
            else if (space)
                text.prepend(QLatin1Char(' '));
        }
        // Zero fill applies only to right-aligned numeric conversions: "%05d" with -42 gives
        // "-0042", and "%-05d" pads with spaces.
        out += pad(text, width, left, zero && numeric && !left ? QLatin1Char('0') : QLatin1Char(' '));
        i = j;
    }
    return out;
}
