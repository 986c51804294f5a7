/*
 * Implements the settings wrappers and the usage counters over a DefaultsStore. Each accessor
 * checks the store pointer and the key's nullness before reaching the store, so a null store or
 * key reads as an invalid QVariant, false or 0 and writes nothing. The counters derive their keys
 * from a fixed format plus the caller's name and keep their state in the same store: integers for
 * doThis, after and increment, a date for forN and ifN, and a date-and-count map for
 * countDaysUsed. Moments come from Clock::current(), so the counters follow whichever clock is
 * installed.
 */
#include "foundation/NSUserDefaultsQS.h"

#include "platform/Clock.h"
#include "platform/SettingsStore.h"

#include <QDateTime>
#include <QVariantMap>

namespace {
// Each format's %1 takes the counter name; doOnce with "intro" uses the key "QS_Onceintro".
const QString OnceFormat = QStringLiteral("QS_Once%1");
const QString NTimesFormat = QStringLiteral("QS_doThisNTimes%1");
const QString TimesFormat = QStringLiteral("QS_Times%1");
const QString HoursFormat = QStringLiteral("QS_Hours%1");
const QString HoursSinceEventFormat = QStringLiteral("QS_HoursSinceEvent%1");
const QString CountDaysFormat = QStringLiteral("QS_CountDays%1");
// The two keys inside the map kept by countDaysUsed.
const QString DateKey = QStringLiteral("dateKey");
const QString CountKey = QStringLiteral("countKey");

QDateTime now()
{
    return Clock::current().now();
}

// An invalid date on either side never matches, so a missing or unreadable stored date counts as a
// new day.
bool sameLocalDay(const QDateTime &a, const QDateTime &b)
{
    return a.isValid() && b.isValid() && a.toLocalTime().date() == b.toLocalTime().date();
}
} // namespace

namespace NSUserDefaultsQS {

DefaultsStore *standardUserDefaults()
{
    return &SettingsStore::standard();
}

void setObject(const QVariant &value, const QString &key, DefaultsStore *store)
{
    if (store && !key.isNull())
        store->setObject(value, key);
}

QVariant objectForKey(const QString &key, DefaultsStore *store)
{
    return store && !key.isNull() ? store->objectForKey(key) : QVariant();
}

void setBool(bool value, const QString &key, DefaultsStore *store)
{
    setObject(QVariant(value), key, store);
}

bool boolForKey(const QString &key, DefaultsStore *store)
{
    return store && !key.isNull() && store->boolForKey(key);
}

void setFloat(float value, const QString &key, DefaultsStore *store)
{
    // The float is widened to double before it is stored.
    setObject(QVariant(double(value)), key, store);
}

float floatForKey(const QString &key, DefaultsStore *store)
{
    return store && !key.isNull() ? store->floatForKey(key) : 0.0f;
}

void setInteger(qint64 value, const QString &key, DefaultsStore *store)
{
    setObject(QVariant(value), key, store);
}

qint64 integerForKey(const QString &key, DefaultsStore *store)
{
    return store && !key.isNull() ? store->integerForKey(key) : 0;
}

void removeObjectForKey(const QString &key, DefaultsStore *store)
{
    if (store && !key.isNull())
        store->removeObject(key);
}

bool synchronize(DefaultsStore *store)
{
    return store && store->synchronize();
}

void resetAllValues()
{
    SettingsStore &standard = SettingsStore::standard();
    // Only the standard settings are cleared, whatever store the other calls were given.
    standard.removePersistentDomain();
    standard.synchronize();
}

bool toggleBoolForKey(const QString &key, DefaultsStore *store)
{
    // Because this goes through boolForKey and setBool, a null store makes it answer true while
    // storing nothing.
    const bool value = !boolForKey(key, store);
    setBool(value, key, store);
    return value;
}

bool doOnce(const QString &name, DefaultsStore *store)
{
    const QString key = OnceFormat.arg(name);
    // A stored value of any type marks the name as done; with a null store the answer is always
    // NO.
    if (!store || objectForKey(key, store).isValid())
        return false;
    setObject(QStringLiteral("1"), key, store);
    return true;
}

bool doThis(const QString &name, qint64 nTimes, DefaultsStore *store)
{
    const QString key = NTimesFormat.arg(name);
    // The -1 reset is checked before the store, so it runs as a harmless no-op even for a null
    // store.
    if (nTimes == -1) {
        removeObjectForKey(key, store);
        return false;
    }
    if (!store)
        return false;
    // The count is read before it is raised, so with nTimes 2 the calls answer YES, YES, NO, and
    // the count keeps growing on every later call.
    const qint64 count = integerForKey(key, store);
    setInteger(count + 1, key, store);
    return count < nTimes;
}

bool after(qint64 timesDo, const QString &name, DefaultsStore *store)
{
    const QString key = TimesFormat.arg(name);
    if (timesDo == -1) {
        removeObjectForKey(key, store);
        return false;
    }
    if (!store)
        return false;
    qint64 count = integerForKey(key, store);
    // -1 marks a counter that has already fired; it answers NO until it is cleared with timesDo
    // -1.
    if (count == -1)
        return false;
    ++count;
    // With timesDo 3, the stored count goes 0→1 (NO), 1→2 (NO), then 2→3 (YES, and -1 is stored).
    // A timesDo of 0, or any negative other than -1, is never reached by counting up from 1.
    if (count == timesDo) {
        setInteger(-1, key, store);
        return true;
    }
    setInteger(count, key, store);
    return false;
}

qint64 countDaysUsed(const QString &name, DefaultsStore *store)
{
    if (!store)
        return 0;
    const QString key = CountDaysFormat.arg(name);
    QVariantMap days = store->dictionaryForKey(key);
    // A missing map starts at year 1, midnight UTC, which no current local day matches, so the
    // first call counts day 1.
    if (days.isEmpty()) {
        days.insert(DateKey, QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
        days.insert(CountKey, qint64(0));
    }
    const QDateTime current = now();
    const qint64 count = days.value(CountKey).toLongLong();
    // Further calls on the same local day answer the stored count without writing anything.
    if (sameLocalDay(days.value(DateKey).toDateTime(), current))
        return count;
    // On a new day the count rises by one and the current moment replaces the stored date; a count
    // of 4 last set yesterday answers 5.
    days.insert(CountKey, count + 1);
    days.insert(DateKey, current);
    store->setObject(days, key);
    return count + 1;
}

qint64 getDaysUsed(const QString &name, DefaultsStore *store)
{
    if (!store)
        return 0;
    // Reads the count without changing it, so this answers 0 before countDaysUsed has ever run for
    // the name.
    return store->dictionaryForKey(CountDaysFormat.arg(name)).value(CountKey).toLongLong();
}

qint64 increment(const QString &key, DefaultsStore *store)
{
    if (!store)
        return 0;
    const qint64 value = integerForKey(key, store) + 1;
    setInteger(value, key, store);
    return value;
}

bool forN(float hoursDo, const QString &name, DefaultsStore *store)
{
    const QString key = HoursFormat.arg(name);
    const QVariant stored = objectForKey(key, store);
    // Only a stored QDateTime counts as a start time; anything else, or nothing at all, is
    // overwritten with now, which starts the period.
    if (stored.typeId() == QMetaType::QDateTime) {
        const double seconds = stored.toDateTime().msecsTo(now()) / 1000.0;
        // Elapsed hours are compared as a float: with hoursDo 24, a start 23.5 hours ago answers
        // YES and one exactly 24 hours ago answers NO.
        return float(seconds / 3600.0) < hoursDo;
    }
    setObject(now(), key, store);
    // The first call answers YES for any hoursDo of zero or more, even 0, although later calls
    // with 0 answer NO; with a null store nothing is kept, so every call takes this path.
    return hoursDo >= 0;
}

bool ifN(float hours, const QString &name, DefaultsStore *store)
{
    const QString key = HoursSinceEventFormat.arg(name);
    const QVariant stored = objectForKey(key, store);
    if (stored.typeId() == QMetaType::QDateTime) {
        // Seconds from now until the last time: negative for a past date.
        const double untilLast = now().msecsTo(stored.toDateTime()) / 1000.0;
        // untilLast is minus the time since the last YES. With hours 2 and a last YES 3 hours ago
        // it is -10800, below -7200, so the code falls through, stores now and answers YES. One
        // hour ago gives -3600, which answers NO.
        if (untilLast >= double(hours * -3600.0f))
            return false;
    }
    // Only a YES rewrites the stored date, so the wait is measured from the last YES, not from the
    // last call.
    setObject(now(), key, store);
    return true;
}

} // namespace NSUserDefaultsQS
