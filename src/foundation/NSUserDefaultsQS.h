#pragma once

#include "platform/DefaultsStore.h"

#include <QString>
#include <QVariant>

// The settings operations used across the program, and the usage counters, over one settings
// object: the standard settings unless another is given (the application-group suite of
// QSGroupUserDefaults, a PersistentUserDefaults keychain store). A null store stands for a
// settings object that does not exist: reads answer nil / NO / 0 and writes store nothing.
namespace NSUserDefaultsQS {

// The standard settings.
DefaultsStore *standardUserDefaults();

void setObject(const QVariant &value, const QString &key, DefaultsStore *store = standardUserDefaults());
QVariant objectForKey(const QString &key, DefaultsStore *store = standardUserDefaults());
void setBool(bool value, const QString &key, DefaultsStore *store = standardUserDefaults());
bool boolForKey(const QString &key, DefaultsStore *store = standardUserDefaults());
void setFloat(float value, const QString &key, DefaultsStore *store = standardUserDefaults());
float floatForKey(const QString &key, DefaultsStore *store = standardUserDefaults());
void setInteger(qint64 value, const QString &key, DefaultsStore *store = standardUserDefaults());
qint64 integerForKey(const QString &key, DefaultsStore *store = standardUserDefaults());
// A null key does nothing.
void removeObjectForKey(const QString &key, DefaultsStore *store = standardUserDefaults());
bool synchronize(DefaultsStore *store = standardUserDefaults());
// Removes every value of the standard settings (registered defaults stay) and writes at once.
void resetAllValues();
// Stores the negation of boolForKey and answers the new value.
bool toggleBoolForKey(const QString &key, DefaultsStore *store = standardUserDefaults());

// Usage counters; name is the caller's counter name.
// YES the first time ever for name, NO afterwards.
bool doOnce(const QString &name, DefaultsStore *store = standardUserDefaults());
// YES for the first nTimes calls; nTimes -1 clears the count and answers NO.
bool doThis(const QString &name, qint64 nTimes, DefaultsStore *store = standardUserDefaults());
// YES on exactly the timesDo-th call; timesDo -1 clears the count and answers NO.
bool after(qint64 timesDo, const QString &name, DefaultsStore *store = standardUserDefaults());
// Counts calendar days (local time) with at least one call; answers the count.
qint64 countDaysUsed(const QString &name, DefaultsStore *store = standardUserDefaults());
qint64 getDaysUsed(const QString &name, DefaultsStore *store = standardUserDefaults());
// Adds one to the integer under key and answers it.
qint64 increment(const QString &key, DefaultsStore *store = standardUserDefaults());
// YES during the hoursDo hours following the first call for name.
bool forN(float hoursDo, const QString &name, DefaultsStore *store = standardUserDefaults());
// YES when at least hours have passed since it last answered YES for name (and the first time).
bool ifN(float hours, const QString &name, DefaultsStore *store = standardUserDefaults());

} // namespace NSUserDefaultsQS
