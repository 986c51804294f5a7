/*
 * Finds out why a playback stopped well short of a movie's length by asking the network itself.
 * The constructor fetches the movie's address under a timeout. read then either follows a master
 * playlist's first stream once, or picks the part where the picture stopped. askPart checks that
 * part and the following ones one at a time, each success moving on to the next. Every outcome
 * passes through finish, which cancels the timeout and any pending reply, logs, hands the Failure
 * to the closure at most once and schedules the object's deletion.
 */
#include "player/StreamEndCheck.h"

#include "library/movies/Movie.h"
#include "player/gstreamer/AddressCheck.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <utility>

QS_DEFINE_LOGGING(StreamEndCheck, 7)

namespace {
using Cause = GstFailureCause::Cause;
} // namespace

// With an engine length of 3000 s and a library movie of 5400 s this gives 5400; a movie that is
// not a Movie counts as 0, so the engine's length stands.
double StreamEndCheck::lengthOf(PlayableMovie *movie, double engineLength)
{
    // Only library movies know their own length.
    auto *own = dynamic_cast<Movie *>(movie);
    return std::max(engineLength, own ? own->duration() : 0.0);
}

StreamEndCheck::StreamEndCheck(const QUrl &url, double stoppedAt, Done done, QObject *parent)
    : QObject(parent)
    , url_(url)
    , stoppedAt_(stoppedAt)
    , done_(std::move(done))
    , network_(new QNetworkAccessManager(this))
{
    QSLogInfo("%@ stopped at %f: asking why", url_.toString(QUrl::RemoveUserInfo), stoppedAt_);
    fetch(url_);
}

StreamEndCheck::~StreamEndCheck()
{
    Scheduler::current().cancel(timeout_);
    if (reply_) {
        // Disconnected before aborting, since abort emits finished, which would otherwise run read
        // on an object being destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void StreamEndCheck::fetch(const QUrl &url)
{
    playlistUrl_ = url;
    reply_ = network_->get(QNetworkRequest(url));
    connect(reply_, &QNetworkReply::finished, this, &StreamEndCheck::read);
    // When no reply arrives within AddressCheck's timeout, finish aborts the request and reports
    // that no answer came.
    timeout_ = Scheduler::current().schedule(AddressCheck::timeoutMs, [this] {
        timeout_ = 0;
        finish({{Cause::CannotConnect, 0, true}, false});
    }, this);
}

void StreamEndCheck::read()
{
    Scheduler::current().cancel(timeout_);
    timeout_ = 0;
    // Taken out of reply_ so that finish does not abort a reply that has already finished.
    QNetworkReply *reply = std::exchange(reply_, nullptr);
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Qt numbers connection and proxy errors below 200, and content errors such as not found from
    // 201 up.
    if (!status.isValid() && error != QNetworkReply::NoError) {
        // Errors below 200 are the network's: no answer came.
        if (int(error) < 200)
            finish({{Cause::CannotConnect, 0, true}, false});
        else
            finish({{error == QNetworkReply::ContentNotFoundError ? Cause::NotFound : Cause::CannotOpen, 0, true}, false});
        return;
    }
    if (status.toInt() >= 400) {
        finish({GstFailureCause::afterAsking({}, true, status.toInt()), false});
        return;
    }
    playlist_ = MediaPlaylist::read(QString::fromUtf8(reply->readAll()));
    // A master playlist: the parts are its streams', read once.
    const QUrl variant = url_.resolved(QUrl(playlist_.firstVariant));
    // The variant is followed only from the movie's own address and never to that address itself,
    // so at most one variant is fetched and a playlist naming itself cannot loop.
    if (playlist_.parts.isEmpty() && !playlist_.firstVariant.isEmpty() && playlistUrl_ == url_ && variant != url_) {
        fetch(variant);
        return;
    }
    // Not a playlist: the movie's own data answers, and could not be played on.
    if (playlist_.parts.isEmpty()) {
        finish({{Cause::NotPlayable, 0, true}, false});
        return;
    }
    const qsizetype first = playlist_.partAt(stoppedAt_);
    // If the stop falls in part 60 of a 61-part playlist, partsEnd_ is min(63, 61) = 61, so only
    // part 60 is asked.
    partsEnd_ = std::min(first + partsAsked, playlist_.parts.size());
    askPart(first);
}

void StreamEndCheck::askPart(qsizetype index)
{
    if (index >= partsEnd_) {
        // The parts answer; either they end there, or what they hold could not be played.
        const bool ended = partsEnd_ == playlist_.parts.size();
        finish({{ended ? Cause::NotFound : Cause::NotPlayable, 0, true}, true});
        return;
    }
    const QUrl part = playlistUrl_.resolved(QUrl(playlist_.parts.at(index).uri));
    // A local part is only checked for existence, and the recursion runs synchronously through the
    // remaining local parts.
    if (part.isLocalFile()) {
        if (QFileInfo::exists(part.toLocalFile()))
            askPart(index + 1);
        else
            finish({{Cause::NotFound, 0, true}, true});
        return;
    }
    new AddressCheck(part, [this, index](const AddressCheck::Answer &answer) {
        // Each answer either moves on to the next part or ends the check with what that part said.
        if (answer.answered && answer.httpStatus < 400) {
            askPart(index + 1);
            return;
        }
        finish({GstFailureCause::afterAsking({}, answer.answered, answer.httpStatus), true});
    }, this);
}

void StreamEndCheck::finish(const Failure &failure)
{
    Scheduler::current().cancel(timeout_);
    timeout_ = 0;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    QSLogError("%@ stopped short: %@, HTTP status %d%@", url_.toString(QUrl::RemoveUserInfo),
               GstFailureCause::name(failure.reading.cause), failure.reading.httpStatus,
               failure.partOfMovie ? QStringLiteral(", a part of the movie") : QString());
    // Taken out of done_ so that a second finish calls nothing. deleteLater deletes only once
    // control returns to the event loop, so members stay valid while done runs.
    const Done done = std::exchange(done_, nullptr);
    deleteLater();
    if (done)
        done(failure);
}
