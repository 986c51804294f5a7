#pragma once

#include <QDateTime>
#include <QString>

// Date helpers. "Now" is Clock::current(); day and text forms use the local time zone.
namespace NSDateQS {

// Parses "yyyy-MM-dd HH:mm:ss ZZZ" (zone "+0100", "+01:00", "GMT", "UTC", "GMT+0100"), the form
// of parameter files; the result is in UTC. Logs an error and answers an invalid date otherwise.
QDateTime dateFromDescription(const QString &description);
bool isInThePast(const QDateTime &date);
// Both fall on the same local calendar day.
bool isSameDayAs(const QDateTime &date, const QDateTime &other);
// "MMM-dd HH:mm:ss" in local time.
QString shortDateTimeDescription(const QDateTime &date);
// Seconds from the date to now: positive for past dates.
double secondsSinceDate(const QDateTime &date);

} // namespace NSDateQS
