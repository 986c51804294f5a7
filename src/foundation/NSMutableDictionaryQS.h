#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

struct QMetaObject;

// Nil-safe and typed setters on property-list dictionaries.
namespace NSMutableDictionaryQS {

// A null key does nothing; a nil value removes the key.
void safeSetObject(QVariantMap &dictionary, const QVariant &object, const QString &key);
void setInt(QVariantMap &dictionary, qint64 value, const QString &key);
// Stored as the integer 0 or 1.
void setBool(QVariantMap &dictionary, bool value, const QString &key);
// Stored as the double nearest the float's shortest decimal form, so 0.1f reads and writes as 0.1.
void setFloat(QVariantMap &dictionary, float value, const QString &key);
// A class or an operation (a method name, as QMetaObject::invokeMethod takes it) held by its
// name, read back with NSDictionaryQS::classForKey / selectorForKey; nullptr or a null or empty
// name removes the key.
void setClass(QVariantMap &dictionary, const QMetaObject *cls, const QString &key);
void setSelector(QVariantMap &dictionary, const QByteArray &selector, const QString &key);

} // namespace NSMutableDictionaryQS
