/*
 * Date parsing and formatting. parseZone reads the zone suffix into a signed offset, and
 * dateFromDescription combines it with the numeric fields to build a UTC date. "Now" comes from
 * Clock::current(). Invalid dates give false, empty text or 0.
 */
#include "foundation/NSDateQS.h"

#include "platform/Clock.h"
#include "platform/Logger.h"

#include <QLocale>
#include <QRegularExpression>

QS_FIXED_LOGGING(NSDateQS, 7)

namespace NSDateQS {

namespace {
// Seconds east of UTC for "+0100", "+01:00", "GMT", "UTC", "GMT+1", "UTC-05:30"; false otherwise.
bool parseZone(const QString &zone, int *offsetSeconds)
{
    static const QRegularExpression form(
        QStringLiteral("^(?:(?:GMT|UTC)(?:([+-])(\\d{1,2})(?::?(\\d{2}))?)?|([+-])(\\d{2}):?(\\d{2}))$"));
    const QRegularExpressionMatch m = form.match(zone);
    if (!m.hasMatch())
        return false;
    // Group 4 holds the numeric form's sign. When it is present, base 3 moves the reads to groups
    // 4–6. For example, "+01:30" gives 5400, "UTC-05:30" gives −19800, and bare "GMT" gives 0.
    const int base = m.capturedLength(4) > 0 ? 3 : 0; // the numeric form's groups follow the named one's
    const QString sign = m.captured(base + 1);
    const int hours = m.captured(base + 2).toInt();
    const int minutes = m.captured(base + 3).toInt();
    // \d{1,2} lets "GMT+99" match, so hours above 23 are rejected here.
    if (hours > 23 || minutes > 59)
        return false;
    *offsetSeconds = (hours * 3600 + minutes * 60) * (sign == QLatin1String("-") ? -1 : 1);
    return true;
}
} // namespace

QDateTime dateFromDescription(const QString &description)
{
    // Qt's own parsers reject "GMT" and write "UTC" for offsets: read the form ourselves.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2}) (\\d{1,2}):(\\d{1,2}):(\\d{1,2}) (\\S+)$"));
    const QRegularExpressionMatch m = form.match(description);
    QDateTime result;
    int offset = 0;
    if (m.hasMatch() && parseZone(m.captured(7), &offset)) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (date.isValid() && time.isValid())
            result = QDateTime(date, time, Qt::UTC).addSecs(-offset);
    }
    if (!result.isValid())
        QSLogError("Null date from '%@'", description);
    return result;
}

bool isInThePast(const QDateTime &date)
{
    // An invalid date is never in the past.
    return date.isValid() && date < Clock::current().now();
}

bool isSameDayAs(const QDateTime &date, const QDateTime &other)
{
    return date.isValid() && other.isValid() && date.toLocalTime().date() == other.toLocalTime().date();
}

QString shortDateTimeDescription(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    return QLocale().toString(date.toLocalTime(), QStringLiteral("MMM-dd HH:mm:ss"));
}

double secondsSinceDate(const QDateTime &date)
{
    if (!date.isValid())
        return 0;
    // msecsTo is positive when the date is earlier than now.
    return double(date.msecsTo(Clock::current().now())) / 1000.0;
}

} // namespace NSDateQS
