#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

struct QMetaObject;

// Typed reads of property-list dictionaries: 0 / false when absent. Numbers and numeric text
// both answer, as they do on the phone platform.
namespace NSDictionaryQS {

qint64 intForKey(const QVariantMap &dictionary, const QString &key);
bool boolForKey(const QVariantMap &dictionary, const QString &key);
float floatForKey(const QVariantMap &dictionary, const QString &key);
// The class or operation held by NSMutableDictionaryQS::setClass / setSelector: nullptr or a null
// name when absent or not held as a name; a class also when no class of that name was held in
// this process (a name read from elsewhere makes no class).
const QMetaObject *classForKey(const QVariantMap &dictionary, const QString &key);
QByteArray selectorForKey(const QVariantMap &dictionary, const QString &key);
// How a dictionary holds a class: its name (nil for nullptr). The class is remembered under that
// name so that classForKey finds it again.
QVariant heldClass(const QMetaObject *cls);
// Every key lower-cased; keys equal after lower-casing keep the value of the last in key order.
QVariantMap mutableCopyWithLowercaseKeys(const QVariantMap &dictionary);

} // namespace NSDictionaryQS
