/*
 * Turns a QVariant tree into XML text: a scalar becomes one element with escaped text, a map an
 * element wrapping each entry under its own key, a list a run of sibling elements under the list's
 * name. Every key passes through elementName and every text through escaped, so neither can open
 * or close markup.
 */
#include "library/server/xmlCategory.h"

#include <QLocale>
#include <QVariantList>
#include <QVariantMap>

namespace {

// Replaces the five characters that have predefined XML entities, one UTF-16 unit at a time, and
// copies all else, line breaks included. For example a<b&c becomes a&lt;b&amp;c.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

// Keys become element names: characters a name cannot hold become "_", and a name must not start
// with a digit, "-" or ".".
QString elementName(const QString &name)
{
    QString out;
    for (QChar c : name)
        out += (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.') ? c : QChar(u'_');
    // For example "2nd key" first becomes "2nd_key", then "_2nd_key"; an empty key becomes "_".
    if (out.isEmpty() || out[0].isDigit() || out[0] == u'-' || out[0] == u'.')
        out.prepend(u'_');
    return out;
}

bool isScalar(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

QString scalarText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        // The C locale keeps the decimal point a dot whatever the user's locale, and the shortest
        // form writes 0.1 rather than 0.10000000000000001.
        return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

} // namespace

QString xmlCategory::xmlRepresentationIn(const QVariant &value, const QString &name)
{
    const QString tag = elementName(name);
    if (isScalar(value))
        return QStringLiteral("<%1>%2</%1>").arg(tag, escaped(scalarText(value)));
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        QString out = QStringLiteral("<%1>\n").arg(tag);
        // A QVariantMap is ordered by key, so entries come out sorted by key, not in the order
        // they were inserted.
        for (auto it = map.begin(); it != map.end(); ++it) {
            out += xmlRepresentationIn(it.value(), it.key()) + u'\n';
        }
        return out + QStringLiteral("</%1>").arg(tag);
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QString out;
        for (const QVariant &element : value.toList()) {
            out += xmlRepresentationIn(element, name) + u'\n';
        }
        return out;
    }
    return QString();
}
