/*
 * Turns each analytics call into a flat map and appends it to the AnalyticsLog, from which the
 * uploader later reads. record() is the single funnel: it stamps the type and the current time
 * from the shared Clock, then hands the map to AnalyticsLog::append(). startSession() also starts
 * the uploader with the same key; a later session only replaces the key. Values of arbitrary type
 * pass through jsonSafe() first.
 */
#include "analytics/AnalyticsFileSink.h"

#include "platform/Clock.h"
#include "platform/QsFormat.h"

namespace {

// The value as JSON can hold it: strings, numbers, booleans and nil as they are, lists and
// dictionaries element by element, anything else as its description.
QVariant jsonSafe(const QVariant &value)
{
    // An invalid QVariant has UnknownType and is returned as it is.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value;
    case QMetaType::QVariantList: {
        QVariantList out;
        for (const QVariant &element : value.toList())
            out.append(jsonSafe(element));
        return out;
    }
    case QMetaType::QVariantMap: {
        QVariantMap out;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out.insert(it.key(), jsonSafe(it.value()));
        return out;
    }
    // Any other type, for example a QUrl nested inside parameters, becomes the text that
    // qsDescription() gives for it.
    default:
        return qsDescription(value);
    }
}

} // namespace

AnalyticsFileSink::AnalyticsFileSink(const QString &filePath, qint64 maxBytes)
    : log_(filePath, maxBytes)
    , uploader_(&log_)
{
}

void AnalyticsFileSink::record(const QString &type, QVariantMap fields)
{
    // Inserted after the caller's fields, so a caller field named "type" or "time" is overwritten;
    // append() adds "seq" the same way.
    fields.insert(QStringLiteral("type"), type);
    fields.insert(QStringLiteral("time"), Clock::current().now().toString(Qt::ISODateWithMs));
    log_.append(fields);
}

void AnalyticsFileSink::startSession(const QString &apiKey)
{
    // Recorded before the uploader starts, so an upload that start() makes at once already
    // includes this session record.
    record(QStringLiteral("session"), {{QStringLiteral("apiKey"), apiKey}});
    uploader_.start(apiKey);
}

void AnalyticsFileSink::logEvent(const QString &name, const QVariantMap &parameters)
{
    // The whole parameter map goes through jsonSafe(), which recurses into nested lists and maps.
    record(QStringLiteral("event"),
           {{QStringLiteral("name"), name}, {QStringLiteral("parameters"), jsonSafe(parameters)}});
}

void AnalyticsFileSink::logError(const QString &name, const QString &message, const QString &exception)
{
    record(QStringLiteral("error"), {{QStringLiteral("name"), name},
                                     {QStringLiteral("message"), message},
                                     {QStringLiteral("exception"), exception}});
}

void AnalyticsFileSink::setCrashReportingEnabled(bool enabled)
{
    record(QStringLiteral("crashReporting"), {{QStringLiteral("enabled"), enabled}});
}

void AnalyticsFileSink::startTracker(const QString &trackingId)
{
    record(QStringLiteral("tracker"), {{QStringLiteral("trackingId"), trackingId}});
}

void AnalyticsFileSink::sendScreenView(const QString &screenName)
{
    record(QStringLiteral("screenView"), {{QStringLiteral("screen"), screenName}});
}

void AnalyticsFileSink::sendEvent(const QString &category, const QString &action, const QString &label,
                                  const QVariant &value)
{
    QVariantMap fields{{QStringLiteral("category"), category}, {QStringLiteral("action"), action}};
    // A null label is left out, but an empty, non-null label is recorded as an empty string. In
    // the same way, only an invalid value is left out.
    if (!label.isNull())
        fields.insert(QStringLiteral("label"), label);
    if (value.isValid())
        fields.insert(QStringLiteral("value"), jsonSafe(value));
    record(QStringLiteral("hit"), fields);
}
