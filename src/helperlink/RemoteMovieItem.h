#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// One job of a helper's movie list, made from its entry of the movies reply. The movie library
// subclasses it (with its status rules, playback and offline copies) and installs a
// RemoteMovieFactory; this base answers from the entry alone. Immutable after creation, so a
// list of them may be read from the remote's queue.
class RemoteMovieItem
{
public:
    explicit RemoteMovieItem(const QJsonObject &entry);
    explicit RemoteMovieItem(const QVariantMap &entry);
    virtual ~RemoteMovieItem() = default;

    // The entry as the helper sent it. Kept in its JSON form: a list of thousands of jobs is made
    // and dropped on every refresh, and one JSON object is far cheaper to build and free than a
    // tree of variants.
    const QJsonObject &jsonEntry() const { return entry_; }
    QVariantMap entry() const { return entry_.toVariantMap(); }
    // A value of the entry, as a property-list value (invalid when absent).
    QVariant entryValue(const QString &key) const { return entry_.value(key).toVariant(); }
    QVariantMap params() const;

    // The params' display name: "name", else the file name of "file".
    virtual QString title() const;
    // The params' "date" as whole seconds since 1970; 0 when absent or unreadable.
    virtual qint64 dateSeconds() const;
    virtual QString clientId() const;
    // The helper's id of the job; empty when none.
    virtual QString serverId() const;
    // 1 queued, 2 initialising, 3 processing, 4 ready, 5 failed.
    virtual int status() const;
    // Equal when the entries are equal.
    virtual bool isEqualTo(const RemoteMovieItem &other) const;
    // Starts an offline copy of the job; the library's movies do, this base cannot.
    virtual void startCopyToDevice() {}

private:
    QJsonObject entry_;
    // Worked out once, so that the remote's queue reads them without races.
    QString title_;
    qint64 dateSeconds_ = 0;
};
