#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// The settings interface shared by the standard settings, the application-group suites and the
// keychain-backed store, so that the usage counters work on any of them. Values are property-list
// QVariants; an invalid QVariant is nil. Implementations are safe to use from any thread.
class DefaultsStore
{
public:
    virtual ~DefaultsStore() = default;

    // The stored value, else (where the store has one) the registered default, else nil.
    virtual QVariant objectForKey(const QString &key) const = 0;
    // A nil value removes the key.
    virtual void setObject(const QVariant &value, const QString &key) = 0;
    virtual void removeObject(const QString &key) = 0;
    // Writes pending changes; false when they could not be written.
    virtual bool synchronize() = 0;

    // Typed reads over objectForKey, as the platform converts: numbers and number-like strings
    // ("YES", "true", "12") give their value, anything else NO / 0 / nil.
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    float floatForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    QString stringForKey(const QString &key) const; // strings, and numbers as text; else null
    QByteArray dataForKey(const QString &key) const; // data only; else null
    QVariantList arrayForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;

    // Typed writes: numbers boxed as bool, integer or double (a float is stored as a double).
    void setBool(bool value, const QString &key);
    void setInteger(qint64 value, const QString &key);
    void setFloat(float value, const QString &key);
    void setDouble(double value, const QString &key);
    void setString(const QString &value, const QString &key); // a null string removes the key
    void setData(const QByteArray &value, const QString &key); // a null array removes the key
};
