#pragma once

#include "platform/Guarded.h"
#include "platform/Logger.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class CloudKeyValueStore;

// The settings that follow the user from device to device. Every value lives under its stored key
// ("QSCloudKey2-" + plain key) both in the standard settings, where every read looks, and in the
// cloud key-value store, which carries it to the other devices. Each change, local or from the
// cloud, is announced on the main thread by a notification named after the plain key, sent by the
// shared instance. Use the class operations; callers are on the main thread. Only the table of
// registered defaults is read from other threads too (a settings read on a worker).
class QSCloudDefaults final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static constexpr const char *KeyPrefix = "QSCloudKey2-";

    static QSCloudDefaults &sharedInstance();
    // Test-only: stops syncing and forgets the registered defaults, as in a new process.
    static void resetForTesting();

    // Stores value's JSON-safe form (see NSObjectQSJsonableDefaults); nil removes the key. A value
    // that has no JSON-safe form is logged and not stored (the old value stays): answers false.
    static bool setJsonableObject(const QVariant &value, const QString &key);
    static QVariant jsonableObjectForKey(const QString &key);

    // The set rule: a value equal to the current one (stored or registered default) changes
    // nothing and is not announced; anything else, nil included, is written to the standard
    // settings, to the cloud store when updateCloud, and announced.
    static void setObject(const QVariant &value, const QString &key, bool updateCloud = true);
    // The stored value, else the registered default of the standard settings, else (allowDefault)
    // the shared instance's table of defaults.
    static QVariant objectForKey(const QString &key, bool allowDefault = true);

    // Stores the negation of boolForKey and answers it.
    static bool toggleBoolForKey(const QString &key);
    static void setBool(bool value, const QString &key);
    static bool boolForKey(const QString &key);
    static void setFloat(float value, const QString &key);
    static float floatForKey(const QString &key);
    static void setDouble(double value, const QString &key);
    static double doubleForKey(const QString &key);
    static void setInteger(qint64 value, const QString &key);
    static qint64 integerForKey(const QString &key);
    // A null string or array removes the key; reads of other types give null.
    static void setString(const QString &value, const QString &key);
    static QString stringForKey(const QString &key);
    static void setData(const QByteArray &value, const QString &key);
    static QByteArray dataForKey(const QString &key);

    // Removes storedKey as given (no prefix is added) from both stores; nothing is announced.
    static void removeObjectForKey(const QString &storedKey);
    // Removes every key the cloud store holds from both stores, then synchronises. Values only the
    // standard settings hold, and registered defaults, stay. Nothing is announced.
    static void resetAllValues();

    // Registers a default for the plain key, in the table and in the standard settings'
    // registration layer (under the stored key). Not persisted: register at every start.
    static void addDefault(const QVariant &value, const QString &key);
    static QVariant defaultForKey(const QString &key);
    static QString cloudKey(const QString &key);

    // Receiving other devices' changes, from the application's becoming active to its going to the
    // background. Starting twice connects once.
    static void startSyncing();
    static void stopSyncing();

    QString deCloudedKeyFor(const QString &storedKey) const;
    bool isCloudKey(const QString &storedKey) const;
    // Applies the cloud's changed keys locally (without writing them back) and announces them.
    // Called on any thread; the work is done on the main thread.
    void receiveUpdatesFromiCloud(int reason, const QStringList &changedKeys);

    QVariantMap defaults() const;

private:
    QSCloudDefaults();
    void applyUpdatesFromiCloud(int reason, const QStringList &changedKeys);

    Guarded<QVariantMap> defaults_; // plain key -> registered default
    // Main thread only.
    QPointer<CloudKeyValueStore> syncedStore_; // the store whose changes are received
    QMetaObject::Connection syncConnection_;
};
