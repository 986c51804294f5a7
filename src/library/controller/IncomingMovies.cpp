/*
 * Routes incoming URLs: local files go to an IncomingFileCopy, addresses that have a host and a
 * listed stream scheme go to the VLC player screen, and anything else gets an alert. Running
 * copies are owned in copies_. Each copy's finished callback, guarded by a QPointer to this
 * object, finds the copy, removes it and calls copiesChanged_, then either shows the error or
 * calls copied_ and plays the new file. emptyInbox() deletes inbox entries older than the
 * controller's age limit.
 */
#include "library/controller/IncomingMovies.h"

#include "foundation/QSBlockAlertView.h"
#include "library/controller/IncomingFileCopy.h"
#include "library/controller/MovieController.h"
#include "library/movies/InfoMovie.h"
#include "library/movies/LocalFileMovie.h"
#include "library/movies/MovieScreens.h"
#include "library/movies/StreamMovie.h"
#include "platform/Clock.h"
#include "platform/QsFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

QS_LOGGING_AS(MovieController)

IncomingMovies::IncomingMovies(std::function<void()> copiesChanged, std::function<void()> copied)
    : copiesChanged_(std::move(copiesChanged))
    , copied_(std::move(copied))
{
}

IncomingMovies::~IncomingMovies() = default;

void IncomingMovies::emptyInbox()
{
    QSLogInfo("Empty Inbox");
    const QDir inbox(QDir(MovieController::localMovieFolder()).filePath(MovieController::InboxName));
    const QDateTime now = Clock::current().now();
    const QFileInfoList entries =
        inbox.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // An entry with an invalid modification time, or one at most InboxMaxAgeSeconds old, is
        // kept. For example, with a limit of 3600, an entry modified 3601 seconds ago is removed.
        const QDateTime modified = entry.lastModified().toUTC();
        if (!modified.isValid() || modified.secsTo(now) <= MovieController::InboxMaxAgeSeconds)
            continue;
        QString error;
        // Failures are only logged, and the loop goes on with the next entry.
        PathMovie::removeItemAtPath(entry.filePath(), &error);
        QSLogInfo("Deleting: %@, error: %@", entry.filePath(), error);
    }
}

const QStringList &IncomingMovies::streamSchemes()
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"),
                                     QStringLiteral("rtmp"), QStringLiteral("mms"),   QStringLiteral("mmsh"),
                                     QStringLiteral("udp"),  QStringLiteral("rtp")};
    return schemes;
}

bool IncomingMovies::handleIncomingURL(const QUrl &url)
{
    // Any file URL is accepted here; whether it names a regular file is checked by the copy.
    if (url.isLocalFile()) {
        copyURL(url);
        return true;
    }
    const QString scheme = url.scheme().toLower();
    // The scheme is lower-cased first, so HTTPS matches. A listed scheme with an empty host is
    // still refused.
    if (streamSchemes().contains(scheme) && !url.host().isEmpty()) {
        streamURL(url);
        return true;
    }
    // Devices, desktop capture and other local sources a player could open are not streams.
    QSLogError("refused incoming address with the scheme \"%@\"", scheme);
    auto alert = QSBlockAlertView::alertWithTitle(
        QStringLiteral("Cannot play this address"),
        qsFormat("Only network streams (%@) can be played. \"%@\" addresses are not accepted.",
                 streamSchemes().join(QStringLiteral(", ")), scheme.isEmpty() ? QStringLiteral("?") : scheme),
        QStringLiteral("OK"));
    alert->show();
    // Returns true on refusal as well, because the address counts as handled once the alert is
    // shown.
    return true;
}

void IncomingMovies::streamURL(const QUrl &url)
{
    auto stream = std::make_shared<StreamMovie>(url);
    MovieScreens *screens = MovieScreens::current();
    if (!screens) {
        QSLogError("no player screens to stream %@", url.toString(QUrl::RemoveUserInfo));
        return;
    }
    screens->showPlayer(MovieScreens::Player::Vlc, stream);
}

void IncomingMovies::playURL(const QUrl &fileURL)
{
    const auto movie = Movie::adoptOnMainThread(new LocalFileMovie(fileURL.toLocalFile()));
    movie->setPlayWithVLC(true);
    movie->play();
}

void IncomingMovies::copyURL(const QUrl &fileURL)
{
    const QString source = fileURL.toLocalFile();
    QPointer<IncomingMovies> self(this);
    // The callback holds only a guarded pointer to this object, so a copy finishing after the
    // object is gone does nothing.
    auto copy = std::make_unique<IncomingFileCopy>(
        source, MovieController::localMovieFolder(),
        [self](IncomingFileCopy *finished, const QString &path, const QString &error) {
            if (self)
                self->finishCopy(finished, path, error);
        });
    // A copy that refuses to start is dropped here, with no row and no copiesChanged_ call.
    if (!copy->start()) {
        QSLogError("copying incoming file %@: %@", source, copy->error());
        QSBlockAlertView::alertWithTitle(QStringLiteral("Cannot copy this file"), copy->error(), QStringLiteral("OK"))
            ->show();
        return;
    }
    // Stored before copiesChanged_ runs, so copyRows() already lists its row.
    copies_.push_back(std::move(copy));
    copiesChanged_();
}

void IncomingMovies::finishCopy(IncomingFileCopy *copy, const QString &path, const QString &error)
{
    // Matched by pointer; an unknown copy is ignored, so a second finish for the same copy does
    // nothing.
    const auto found = std::find_if(copies_.begin(), copies_.end(),
                                    [copy](const auto &held) { return held.get() == copy; });
    if (found == copies_.end())
        return;
    // Moved out and erased before the callbacks, so copyRows() no longer lists it, while done
    // keeps the copy alive until this method returns.
    const std::unique_ptr<IncomingFileCopy> done = std::move(*found);
    copies_.erase(found);
    copiesChanged_();
    if (!error.isEmpty()) {
        QSLogError("copying incoming file %@: %@", done->source(), error);
        QSBlockAlertView::alertWithTitle(QStringLiteral("Cannot copy this file"),
                                         qsFormat("\"%@\" could not be copied: %@",
                                                  QFileInfo(done->source()).fileName(), error),
                                         QStringLiteral("OK"))
            ->show();
        return;
    }
    copied_();
    playURL(QUrl::fromLocalFile(path));
}

IncomingMovies::MovieList IncomingMovies::copyRows() const
{
    MovieList rows;
    // One row per running copy, in the order the copies started.
    for (const auto &copy : copies_)
        rows << copy->row();
    return rows;
}
