#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// A dictionary that remembers the order in which its keys were first set. Iterate in that order
// through allKeys(), keyAtIndex() or arrayOfKeyValues(). Reads out of range answer nil.
class QSOrderedMutableDictionary
{
public:
    QSOrderedMutableDictionary() = default;
    // Entries from parallel lists, in the order given; a later duplicate key sets the value and
    // keeps the first place. Extra elements of the longer list are ignored.
    QSOrderedMutableDictionary(const QVariantList &values, const QStringList &keys);

    // A new key is appended to the order; a present key keeps its place. A nil value removes the key.
    void setObject(const QVariant &value, const QString &key);
    // A new key is inserted at index (clamped to 0..count); a present key only changes its value.
    void setObject(const QVariant &value, const QString &key, qsizetype atIndex);
    void removeObject(const QString &key);

    QVariant objectForKey(const QString &key) const { return entries_.value(key); }
    bool contains(const QString &key) const { return entries_.contains(key); }
    qsizetype count() const { return order_.size(); }
    bool isEmpty() const { return order_.isEmpty(); }

    QStringList allKeys() const { return order_; }
    QString firstKey() const; // null when empty
    QString lastKey() const;  // null when empty
    QString keyAtIndex(qsizetype index) const;   // null when out of range
    QVariant objectAtIndex(qsizetype index) const; // nil when out of range
    // The entries as a plain map (key order lost).
    QVariantMap dictionary() const { return entries_; }

    // Removes the oldest keys until at most n remain.
    void trimToSize(qsizetype n);

    // key 1, value 1, key 2, value 2, ... in order.
    QVariantList arrayOfKeyValues() const;
    // Pairs from index 0; a pair with a nil key or value is skipped, an odd last element ignored.
    static QSOrderedMutableDictionary dictionaryWithArrayOfKeyValues(const QVariantList &keyValues);

private:
    QVariantMap entries_;
    QStringList order_;
};
