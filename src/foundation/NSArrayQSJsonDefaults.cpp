/*
 * Array rules of the JSON-safe conversion. Both directions return the input unchanged when no
 * element needs converting; otherwise they convert each element in order into a new list.
 */
#include "foundation/NSArrayQSJsonDefaults.h"

#include "foundation/NSObjectQSJsonableDefaults.h"

#include <algorithm>

namespace NSArrayQSJsonDefaults {

QVariant jsonifiedArray(const QVariantList &array)
{
    if (std::all_of(array.cbegin(), array.cend(), NSObjectQSJsonableDefaults::isSimplePlistObject))
        return array;
    QVariantList result;
    result.reserve(array.size());
    for (const QVariant &element : array) {
        QVariant safe = NSObjectQSJsonableDefaults::jsonifiedObject(element);
        if (!safe.isValid())
            return {}; // refused: a gap would shift or lose the caller's data
        result.append(std::move(safe));
    }
    return result;
}

QVariant deJsonifiedArray(const QVariantList &array)
{
    // When no element is a wrapper, there is nothing to turn back.
    if (std::none_of(array.cbegin(), array.cend(), NSObjectQSJsonableDefaults::isJsonifiedObject))
        return array;
    QVariantList result;
    result.reserve(array.size());
    for (const QVariant &element : array) {
        QVariant object = NSObjectQSJsonableDefaults::deJsonifiedObject(element);
        // Unlike jsonifiedArray, a failed element is skipped rather than failing the whole array.
        // Three elements with one turning into nil yield two.
        if (object.isValid())
            result.append(std::move(object));
    }
    return result;
}

} // namespace NSArrayQSJsonDefaults
