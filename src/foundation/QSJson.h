#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// JSON reading and writing of property-list values. Objects become QVariantMap, arrays
// QVariantList, whole numbers written without fraction or exponent qint64 (exactly, also beyond
// 2^53), other numbers double, null nil. Only an object or an array may be the top level.
// Failures log an error and answer nil (a null QByteArray / QString, an invalid QVariant).
namespace QSJson {

// allowProxy asks for the proxy-aware writer, which this system does not have: always nil.
QByteArray qsJsonData(const QVariant &value, bool prettyPrint = false, bool allowProxy = false);
QString qsJsonString(const QVariant &value);

QVariant qsJsonObject(const QByteArray &data);
QVariant qsJsonObject(const QString &text);
// Qt values have no mutable variants: these answer what the plain ones do.
QVariant qsJsonObjectMutable(const QByteArray &data, bool mutableContainers);
QVariant qsMutableJsonObject(const QByteArray &data);
QVariant qsMutableJsonObject(const QString &text);

// The value when it is of that kind, else nil.
QVariant dictionaryOrNull(const QVariant &value);
QVariant mutableDictionaryOrNull(const QVariant &value);
QVariant arrayOrNull(const QVariant &value);
QVariant mutableArrayOrNull(const QVariant &value);

} // namespace QSJson
