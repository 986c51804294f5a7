#pragma once

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <memory>

// Records what the analytics front sends: events with their parameters and web-analytics screen
// views. Installs its sinks (with a web-analytics session) for its lifetime.
class RecordingAnalytics
{
public:
    struct Event
    {
        QString name;
        QVariantMap parameters;
    };
    struct Record
    {
        QList<Event> events;
        QStringList screens;
    };

    RecordingAnalytics();
    ~RecordingAnalytics();

    QList<Event> events() const { return record_->events; }
    QStringList eventNames() const;
    // The "description" of each event of that name, in order.
    QStringList descriptions(const QString &name) const;
    QStringList screens() const { return record_->screens; }
    void clear();

private:
    std::shared_ptr<Record> record_;
};
