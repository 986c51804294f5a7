#pragma once

#include <QString>
#include <QVariantMap>

// Typed reads of property-list dictionaries: 0 / false when absent. Numbers and numeric text
// both answer, as they do on the phone platform.
namespace NSDictionaryQS {

qint64 intForKey(const QVariantMap &dictionary, const QString &key);
bool boolForKey(const QVariantMap &dictionary, const QString &key);
float floatForKey(const QVariantMap &dictionary, const QString &key);
// Every key lower-cased; keys equal after lower-casing keep the value of the last in key order.
QVariantMap mutableCopyWithLowercaseKeys(const QVariantMap &dictionary);

} // namespace NSDictionaryQS
