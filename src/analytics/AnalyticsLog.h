#pragma once

#include "platform/Logger.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The analytics records waiting to be sent: one JSON object per line in a file of the state
// folder, each carrying a sequence number under "seq". The file is capped: an append that would
// take it past maxBytes first drops the oldest records, keeping at most half the cap, so a user
// who never configures an endpoint never fills the disk. Main thread only.
class AnalyticsLog
{
    QS_DECLARE_LOGGING
public:
    static constexpr qint64 DefaultMaxBytes = 512 * 1024;

    // "<Application Support>/Analytics/events.jsonl" of the current data root.
    static QString defaultFilePath();

    // An empty path means defaultFilePath(), looked up on every operation.
    explicit AnalyticsLog(const QString &filePath = QString(), qint64 maxBytes = DefaultMaxBytes);

    QString filePath() const;
    qint64 maxBytes() const { return maxBytes_; }

    // Writes the record with the next sequence number; false when it could not be written (or
    // is by itself larger than the cap).
    bool append(QVariantMap record);
    // The oldest records in order, at most maxRecords of them (-1: all).
    QVariantList records(int maxRecords = -1);
    // Removes every record whose sequence number is at most seq.
    bool removeThrough(qint64 seq);

private:
    struct Line
    {
        qint64 seq = 0;
        QByteArray text; // with its line feed
    };
    // The file to use now, its last sequence number known.
    QString ensureLoaded();
    QList<Line> readLines(const QString &path) const;
    bool rewrite(const QString &path, const QList<Line> &lines);
    bool trimFor(const QString &path, qint64 incomingBytes);

    const QString filePath_;
    const qint64 maxBytes_;
    QString loadedPath_; // the file lastSeq_ was read from
    qint64 lastSeq_ = 0;
};
