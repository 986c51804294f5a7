#pragma once

#include "helperlink/RemoteMovieItem.h"
#include "library/movies/Movie.h"
#include "platform/Guarded.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QVariantMap>
#include <memory>

class Params;
class Remote;

// One job of a helper's movie list, answered from its entry alone: its status from the helper's
// conversion state (with two minutes' grace for jobs this application just queued), its texts,
// icon and progress, the stream it plays, and renaming, tagging and deleting through the remote
// that listed it. The entry's values come from the network and are checked before use.
// Made by RemoteMovieFactory (see LibraryFactories); main thread only, except the
// RemoteMovieItem reads, which are fixed at creation and safe from the remote's queue.
class RemoteMovie final : public Movie, public RemoteMovieItem
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // remote: the remote whose list holds the entry (held weakly; may be null).
    RemoteMovie(const QJsonObject &dictionary, Remote *remote = nullptr);
    RemoteMovie(const QVariantMap &dictionary, Remote *remote = nullptr);
    ~RemoteMovie() override;

    QVariantMap dictionary() const { return entry(); }
    Remote *remote() const;

    // ---- the movie
    QString title() override;
    QString title() const override;
    QString details() override;
    int status() override;
    int status() const override;
    QString imageString() override;
    std::shared_ptr<Params> params() override;
    // Made from the entry on first use: most jobs of a long list are never asked.
    std::shared_ptr<Params> cachedParams() const;
    QSet<QString> tags() override;
    void setTags(const QSet<QString> &tags) override;
    QStringList supportedActions() override;
    void deleteMovie() override;
    void playMovie() override;
    void copyToDeviceFromViewController(QObject *viewController) override;
    void rename() override;
    bool validateRename(const QString &newName) override;
    bool showsProgress() override;
    float progress() override { return progress_; }
    QString progressMessage() override { return progressMessage_; }
    QString suggestionIfPlaybackFails() override;
    bool isServedByHelper() const override { return true; }

    // ---- the job
    // The job's folder on the helper, also the stream's path; empty when the entry has none.
    QString remoteFolderName() const;
    // The preset description ("set").
    QString set() const;
    QString clientId() const override;
    QString serverId() const override;
    qint64 dateSeconds() const override;
    // Seconds converted so far: N × the segment length for "segments-N", else 0.
    qint64 processedSeconds() const;
    // "<convertedpercent>%", or null when the entry has no number there.
    QString percentConverted() const;
    // Seconds since this application queued the job, else since the params' date; 9,999,999
    // when neither is known.
    double timeSinceCreation() const;
    // Recomputes progress() and progressMessage() from the status.
    void updateProgressMessage();
    // The help page about jobs the helper could not process.
    void badMovie();

    // ---- the remote's list
    bool isEqualTo(const RemoteMovieItem &other) const override;
    size_t hash() const;
    void startCopyToDevice() override;

    // ---- when this application queued its jobs (for the life of the process)
    static void setCreationDateForClientId(const QString &clientId);
    static QDateTime creationDateForClientId(const QString &clientId);
    static QHash<QString, QDateTime> creationDateDictionary();
    // Test-only: forgets every creation date.
    static void resetCreationDatesForTesting();

private:
    QString statusText() const;
    std::shared_ptr<RemoteMovie> sharedSelf();

    QPointer<Remote> remote_;
    // Made on first use, possibly from the remote's queue through the RemoteMovieItem reads.
    mutable Guarded<std::shared_ptr<Params>> cachedParams_;
    QString title_;
    qint64 dateSeconds_ = 0;
    QString progressMessage_;
    float progress_ = -1;
};
