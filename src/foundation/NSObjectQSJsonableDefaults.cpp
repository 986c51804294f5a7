/*
 * Decides the JSON-safe form of a single value and hands containers to the array and dictionary
 * helpers, which call back here for each element. Conversion therefore walks nested structures
 * recursively. Jsonable objects become wrapper maps keyed by ClassNameKey and ObjectKey.
 * deJsonifiedObject sends maps and lists back through the same helpers to undo this.
 */
#include "foundation/NSObjectQSJsonableDefaults.h"

#include "foundation/NSArrayQSJsonDefaults.h"
#include "foundation/NSDictionaryQSJsonDefaults.h"
#include "foundation/QSJsonableDefaults.h"
#include "platform/Logger.h"
#include "platform/PlistCodec.h"
#include "platform/PlistEqual.h"

QS_FIXED_LOGGING(NSObjectQSJsonableDefaults, 7)

namespace NSObjectQSJsonableDefaults {

namespace {
bool isList(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

bool isMap(const QVariant &value)
{
    // A QVariantHash counts as a dictionary too and is handled through its map form.
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}
} // namespace

bool isSimplePlistObject(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
        return true;
    default:
        return plistIsNumber(value);
    }
}

bool isJsonifiedObject(const QVariant &value)
{
    return isMap(value) && value.toMap().value(QString::fromLatin1(ClassNameKey)).isValid();
}

QVariant jsonifiedObject(const QVariant &value)
{
    if (!value.isValid())
        return {};
    // Simple values pass through untouched. The checks run from plain values, through containers,
    // to the object case.
    if (isSimplePlistObject(value))
        return value;
    if (isList(value))
        return NSArrayQSJsonDefaults::jsonifiedArray(value.toList());
    if (isMap(value))
        return NSDictionaryQSJsonDefaults::jsonifiedDictionary(value.toMap());
    if (const auto object = QSJsonableDefaults::fromVariant(value)) {
        const QVariant proxy = object->proxyForJson();
        bool ok = false;
        // The object's plain form must itself be a property list; otherwise the value is refused
        // with an error log and nil.
        if (!PlistCodec::normalized(proxy, &ok).isValid() || !ok) {
            QSLogError("no property-list form for a %@", object->jsonClassName());
            return {};
        }
        return QVariantMap{{QString::fromLatin1(ClassNameKey), object->jsonClassName()},
                           {QString::fromLatin1(ObjectKey), proxy}};
    }
    QSLogError("no JSON-safe form for a value of type %@", QString::fromLatin1(value.typeName()));
    return {};
}

QVariant deJsonifiedObject(const QVariant &value)
{
    if (isMap(value))
        return NSDictionaryQSJsonDefaults::deJsonifiedDictionary(value.toMap());
    if (isList(value))
        return NSArrayQSJsonDefaults::deJsonifiedArray(value.toList());
    // Anything that is neither a map nor a list is returned unchanged.
    return value;
}

} // namespace NSObjectQSJsonableDefaults
