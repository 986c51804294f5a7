/*
 * Converts a dictionary's values to and from their JSON-safe forms. Each value goes through
 * NSObjectQSJsonableDefaults, and on the way back a wrapper goes to QSJsonableRegistry. Both
 * directions return the input dictionary untouched when nothing in it needs converting, so the
 * common plain case makes no copy.
 */
#include "foundation/NSDictionaryQSJsonDefaults.h"

#include "foundation/NSObjectQSJsonableDefaults.h"
#include "foundation/QSJsonableRegistry.h"
#include "platform/Logger.h"

#include <algorithm>

QS_FIXED_LOGGING(NSDictionaryQSJsonDefaults, 7)

namespace NSDictionaryQSJsonDefaults {

QVariant jsonifiedDictionary(const QVariantMap &dictionary)
{
    // An empty dictionary passes this test too and is returned as it came.
    if (std::all_of(dictionary.cbegin(), dictionary.cend(), NSObjectQSJsonableDefaults::isSimplePlistObject))
        return dictionary;
    QVariantMap result;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        QVariant safe = NSObjectQSJsonableDefaults::jsonifiedObject(it.value());
        // One value with no safe form refuses the whole dictionary, and the partly built result is
        // dropped.
        if (!safe.isValid())
            return {};
        result.insert(it.key(), std::move(safe));
    }
    return result;
}

QVariant deJsonifiedDictionary(const QVariantMap &dictionary)
{
    if (NSObjectQSJsonableDefaults::isJsonifiedObject(dictionary)) {
        const QVariant name = dictionary.value(QString::fromLatin1(NSObjectQSJsonableDefaults::ClassNameKey));
        // A class name stored as anything but text is looked up as an empty name.
        const QString className = name.typeId() == QMetaType::QString ? name.toString() : QString();
        auto object = QSJsonableRegistry::objectFromJson(
            className, dictionary.value(QString::fromLatin1(NSObjectQSJsonableDefaults::ObjectKey)));
        if (!object)
            QSLogWarn("cannot rebuild a stored %@", name);
        return QSJsonableDefaults::toVariant(std::move(object));
    }
    if (std::none_of(dictionary.cbegin(), dictionary.cend(), NSObjectQSJsonableDefaults::isJsonifiedObject))
        return dictionary;
    QVariantMap result;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        QVariant object = NSObjectQSJsonableDefaults::deJsonifiedObject(it.value());
        // Values that come back nil are left out rather than stored under their key.
        if (object.isValid())
            result.insert(it.key(), std::move(object));
    }
    return result;
}

} // namespace NSDictionaryQSJsonDefaults
