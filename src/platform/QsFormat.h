#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <type_traits>

// printf-style formatting with the phone platform's "%@" (any object's description).
// Understands %@ %d %i %u %ld %lu %lld %llu %x %X %02ld %f %.1f %C %c %s %%, with flags, width and
// precision. A missing argument formats as "(null)"; an invalid QVariant (nil) as "(null)".
QString qsFormatList(const QString &format, const QVariantList &args);

// The description "%@" gives of a value: strings as they are, numbers in their shortest form,
// lists and maps in a readable nested form, nil as "(null)".
QString qsDescription(const QVariant &value);

namespace qsformat_detail {
inline QVariant arg(const QVariant &v) { return v; }
inline QVariant arg(const QString &v) { return v; }
inline QVariant arg(const char *v) { return v ? QVariant(QString::fromUtf8(v)) : QVariant(); }
inline QVariant arg(const QUrl &v) { return v.toString(); }
inline QVariant arg(QChar v) { return QVariant::fromValue(v); }
inline QVariant arg(std::nullptr_t) { return {}; }
template<typename T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
inline QVariant arg(T v)
{
    if constexpr (std::is_same_v<T, bool>)
        return QVariant(v);
    else if constexpr (std::is_enum_v<T>)
        return QVariant(qint64(v));
    else if constexpr (std::is_floating_point_v<T>)
        return QVariant(double(v));
    else if constexpr (std::is_signed_v<T>)
        return QVariant(qint64(v));
    else
        return QVariant(quint64(v));
}
template<typename T>
    requires(!std::is_arithmetic_v<T> && !std::is_enum_v<T>)
inline QVariant arg(const T &v)
{
    return QVariant::fromValue(v);
}
} // namespace qsformat_detail

template<typename... Args>
QString qsFormat(const QString &format, const Args &...args)
{
    return qsFormatList(format, QVariantList{qsformat_detail::arg(args)...});
}

// The log macros and most callers pass a literal: it is UTF-8.
template<typename... Args>
QString qsFormat(const char *format, const Args &...args)
{
    return qsFormatList(QString::fromUtf8(format), QVariantList{qsformat_detail::arg(args)...});
}
