/*
 * Keeps values in a map and their keys in a separate order list. Every change goes through
 * setObject and removeObject, which update both together, so the list always holds exactly the
 * map's keys. Index reads and the flat key-value list walk the order list and look each value up
 * in the map.
 */
#include "foundation/QSOrderedMutableDictionary.h"

#include <algorithm>

QSOrderedMutableDictionary::QSOrderedMutableDictionary(const QVariantList &values, const QStringList &keys)
{
    // Pairs only up to the shorter list: three values and two keys give two entries.
    const qsizetype n = std::min(values.size(), keys.size());
    for (qsizetype i = 0; i < n; ++i)
        setObject(values.at(i), keys.at(i));
}

void QSOrderedMutableDictionary::setObject(const QVariant &value, const QString &key)
{
    setObject(value, key, order_.size());
}

void QSOrderedMutableDictionary::setObject(const QVariant &value, const QString &key, qsizetype atIndex)
{
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    // Only a new key takes a place; inserting a new key at index 9 among three keys clamps to 3
    // and appends it.
    if (!entries_.contains(key))
        order_.insert(std::clamp<qsizetype>(atIndex, 0, order_.size()), key);
    entries_.insert(key, value);
}

void QSOrderedMutableDictionary::removeObject(const QString &key)
{
    // The order list is touched only when the map held the key, so removing an absent key changes
    // nothing.
    if (entries_.remove(key) > 0)
        order_.removeOne(key);
}

QString QSOrderedMutableDictionary::firstKey() const
{
    return order_.isEmpty() ? QString() : order_.first();
}

QString QSOrderedMutableDictionary::lastKey() const
{
    return order_.isEmpty() ? QString() : order_.last();
}

QString QSOrderedMutableDictionary::keyAtIndex(qsizetype index) const
{
    return index >= 0 && index < order_.size() ? order_.at(index) : QString();
}

QVariant QSOrderedMutableDictionary::objectAtIndex(qsizetype index) const
{
    const QString key = keyAtIndex(index);
    return key.isNull() ? QVariant() : entries_.value(key);
}

void QSOrderedMutableDictionary::trimToSize(qsizetype n)
{
    // Drops keys from the front of the order list. A negative n empties it, and five keys trimmed
    // to 3 lose the first two.
    while (order_.size() > std::max<qsizetype>(n, 0))
        removeObject(order_.first());
}

QVariantList QSOrderedMutableDictionary::arrayOfKeyValues() const
{
    QVariantList result;
    result.reserve(order_.size() * 2);
    for (const QString &key : order_) {
        result.append(key);
        result.append(entries_.value(key));
    }
    return result;
}

QSOrderedMutableDictionary QSOrderedMutableDictionary::dictionaryWithArrayOfKeyValues(const QVariantList &keyValues)
{
    QSOrderedMutableDictionary result;
    // Stops while a full pair remains, so five elements yield at most two pairs.
    for (qsizetype i = 0; i + 1 < keyValues.size(); i += 2) {
        const QVariant &key = keyValues.at(i);
        const QVariant &value = keyValues.at(i + 1);
        if (key.isValid() && value.isValid())
            result.setObject(value, key.toString());
    }
    return result;
}
