/*
 * Keeps analytics records as one JSON line each, numbered by an increasing sequence number. Every
 * public operation first calls ensureLoaded(). When the file in force differs from the one last
 * read, it rescans that file for the highest number and rewrites away damaged bytes. This happens
 * on the first call and when the default path moves to another data root. append() trims before
 * writing so the file stays within maxBytes, and removeThrough() drops sent records by number.
 * Whole-file changes go through AtomicFileWriter; appends write straight onto the end of the file.
 */
#include "analytics/AnalyticsLog.h"

#include "foundation/QSJson.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

QS_DEFINE_LOGGING(AnalyticsLog, 7)

namespace {
const QString SeqKey = QStringLiteral("seq");
} // namespace

QString AnalyticsLog::defaultFilePath()
{
    // Not cached: each call asks Paths::appSupportDir() again, so a log without its own path
    // follows a change of data root.
    return Paths::appSupportDir() + QStringLiteral("/Analytics/events.jsonl");
}

AnalyticsLog::AnalyticsLog(const QString &filePath, qint64 maxBytes)
    : filePath_(filePath)
    , maxBytes_(maxBytes)
{
}

QString AnalyticsLog::filePath() const
{
    return filePath_.isEmpty() ? defaultFilePath() : filePath_;
}

QList<AnalyticsLog::Line> AnalyticsLog::readLines(const QString &path) const
{
    QList<Line> lines;
    QFile file(path);
    // A missing or unreadable file reads as no lines; its size of 0 then matches and nothing is
    // rewritten.
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QByteArray all = file.readAll();
    qsizetype start = 0;
    while (start < all.size()) {
        const qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            break; // a line cut short by a crash mid-write: dropped
        // The slice keeps its line feed, so the kept byte counts add up to the file size exactly
        // when nothing was dropped.
        const QByteArray text = all.mid(start, end - start + 1);
        start = end + 1;
        // Only the sequence number is needed here; the record is decoded exactly when read.
        const QJsonObject object = QJsonDocument::fromJson(text).object();
        const qint64 seq = object.value(SeqKey).toInteger(0);
        // A line that does not parse to an object with a positive "seq" reads as 0 and is skipped.
        if (seq > 0)
            lines.append({seq, text});
    }
    return lines;
}

QString AnalyticsLog::ensureLoaded()
{
    const QString path = filePath();
    // Same file as last time: lastSeq_ is already current, so nothing is read.
    if (path == loadedPath_)
        return path;
    loadedPath_ = path;
    lastSeq_ = 0;
    const QList<Line> lines = readLines(path);
    qint64 kept = 0;
    for (const Line &line : lines) {
        // The maximum copes with lines out of order: numbers 3, 7, 5 give lastSeq_ 7.
        lastSeq_ = std::max(lastSeq_, line.seq);
        kept += line.text.size();
    }
    // Drop what readLines() skipped (a torn or damaged line), so that appends start clean.
    if (QFileInfo(path).size() != kept) {
        QSLogWarn("Dropping damaged analytics records in %@", path);
        rewrite(path, lines);
    }
    return path;
}

bool AnalyticsLog::rewrite(const QString &path, const QList<Line> &lines)
{
    QByteArray bytes;
    for (const Line &line : lines)
        bytes += line.text;
    // Writes the concatenated lines as the file's new contents; an empty list gives an empty file.
    const AtomicFileWriter::Result written = AtomicFileWriter::write(path, bytes);
    if (!written.ok()) {
        QSLogError("Cannot write analytics records %@: %@", path, written.errorString);
        return false;
    }
    return true;
}

bool AnalyticsLog::trimFor(const QString &path, qint64 incomingBytes)
{
    const qint64 size = QFileInfo(path).size();
    // The new line fits under the cap: nothing is dropped.
    if (size + incomingBytes <= maxBytes_)
        return true;
    const QList<Line> lines = readLines(path);
    QList<Line> kept;
    qint64 keptBytes = incomingBytes;
    // Walks from the newest line back, keeping lines while they and the incoming line stay within
    // half the cap. Example: with a cap of 1000 and 100 incoming bytes, three newest lines of 150
    // bytes each keep two (400), because the third would make 550.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        // Stopping at the first line that does not fit means no older line survives behind a
        // dropped one.
        if (keptBytes + it->text.size() > maxBytes_ / 2)
            break;
        keptBytes += it->text.size();
        kept.prepend(*it);
    }
    QSLogWarn("Analytics records over %@ bytes: dropping the oldest %@", maxBytes_, lines.size() - kept.size());
    // After the trim, the file is at most half the cap minus the incoming line, so many appends
    // fit before the next trim.
    return rewrite(path, kept);
}

bool AnalyticsLog::append(QVariantMap record)
{
    const QString path = ensureLoaded();
    // The number is committed (++lastSeq_) only after a full write, so a failed append does not
    // use one up.
    record.insert(SeqKey, lastSeq_ + 1);
    QByteArray text = QSJson::qsJsonData(record);
    // A null result means the map could not be serialised.
    if (text.isNull())
        return false;
    text.append('\n');
    // Trimming keeps at most half the cap, so a line larger than that could never fit and is
    // refused at once.
    if (text.size() > maxBytes_ / 2) {
        QSLogError("Analytics record of %@ bytes is too large to keep", text.size());
        return false;
    }
    if (!Paths::ensureDir(QFileInfo(path).absolutePath()) || !trimFor(path, text.size()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QSLogError("Cannot open analytics records %@: %@", path, file.errorString());
        return false;
    }
    if (file.write(text) != text.size()) {
        QSLogError("Cannot write analytics records %@: %@", path, file.errorString());
        file.close();
        // A partial line would spoil the next record: take it out again.
        loadedPath_.clear();
        ensureLoaded();
        return false;
    }
    ++lastSeq_;
    return true;
}

QVariantList AnalyticsLog::records(int maxRecords)
{
    const QString path = ensureLoaded();
    QVariantList out;
    // Reads the file on each call; maxRecords 0 gives an empty list, and a negative value gives
    // all records.
    for (const Line &line : readLines(path)) {
        if (maxRecords >= 0 && out.size() >= maxRecords)
            break;
        // Each returned record still carries its "seq", which the uploader passes back to
        // removeThrough().
        const QVariant record = QSJson::qsJsonObject(line.text);
        if (record.typeId() == QMetaType::QVariantMap)
            out.append(record);
    }
    return out;
}

bool AnalyticsLog::removeThrough(qint64 seq)
{
    const QString path = ensureLoaded();
    QList<Line> lines = readLines(path);
    const qsizetype before = lines.size();
    // When nothing is removed, for example when seq is below every record's number, the file is
    // left untouched.
    lines.removeIf([seq](const Line &line) { return line.seq <= seq; });
    if (lines.size() == before)
        return true;
    return rewrite(path, lines);
}
