/*
 * Answers a helper-listed job's movie questions from its JSON entry. The helper's "status" text
 * becomes a status code, and "not processed" counts as initialising only within a grace period
 * measured from when this process queued the job, or else from the params' date. Details, icon,
 * progress and the allowed actions all follow that code. Playing builds the stream address from
 * the remote's host and the job's folder, and delete, rename and tagging go through the remote
 * with a shared pointer to this object. A process-wide guarded table, keyed by client id, records
 * queueing times.
 */
#include "library/movies/RemoteMovie.h"

#include "foundation/NSStringQS.h"
#include "foundation/QSBlockAlertView.h"
#include "helperlink/Params.h"
#include "helperlink/Remote.h"
#include "library/downloads/MovieDownloads.h"
#include "library/movies/MovieScreens.h"
#include "platform/Clock.h"
#include "platform/PlistEqual.h"

#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <limits>

QS_DEFINE_LOGGING(RemoteMovie, 7)

namespace {

const QString SegmentsPrefix = QStringLiteral("segments-");
constexpr double UnknownAge = 9999999;
constexpr double InitialisingGrace = 120;
constexpr double SpinnerAge = 3600;

// The leading integer of a text, as the helper's numbers are read: optional blanks and sign,
// then digits; 0 when there are none. Saturates instead of overflowing.
qint64 integerValue(const QString &text)
{
    // For example, "  -42x" skips the blanks, notes the minus sign, reads 42 and stops at "x",
    // giving -42.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // The cap keeps value * 10 well inside qint64: "99999999999" stops growing at 2147483647
    // instead of overflowing.
    constexpr qint64 limit = std::numeric_limits<qint32>::max();
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i)
        value = std::min(limit, value * 10 + (text.at(i).unicode() - '0'));
    return negative ? -value : value;
}

// Set by the screens that queue jobs, read by every status() (which the remote's queue may ask).
Guarded<QHash<QString, QDateTime>> &creationDates()
{
    // A function-local static is built once, on first call, and its initialisation is thread-safe,
    // so the remote's queue may reach it first.
    static Guarded<QHash<QString, QDateTime>> dates;
    return dates;
}

} // namespace

RemoteMovie::RemoteMovie(const QJsonObject &dictionary, Remote *remote)
    : RemoteMovieItem(dictionary)
    , remote_(remote)
{
    // The base worked out the display name and the date from the params: not twice. They are
    // fixed now, so that the remote's queue only ever reads them.
    title_ = RemoteMovieItem::title();
    // Copied once so later reads need no params parsing and never change underneath the remote's
    // queue.
    dateSeconds_ = RemoteMovieItem::dateSeconds();
}

RemoteMovie::RemoteMovie(const QVariantMap &dictionary, Remote *remote)
    : RemoteMovie(QJsonObject::fromVariantMap(dictionary), remote)
{
}

std::shared_ptr<Params> RemoteMovie::cachedParams() const
{
    // Built under the guard, so two first uses from different threads end up sharing one Params; a
    // missing or non-object "params" gives an empty map.
    return cachedParams_.with([this](std::shared_ptr<Params> &cached) {
        if (!cached) {
            const QJsonValue params = jsonEntry().value(QStringLiteral("params"));
            cached = Params::paramsWithDictionary(params.isObject() ? params.toObject().toVariantMap() : QVariantMap());
        }
        return cached;
    });
}

RemoteMovie::~RemoteMovie() = default;

Remote *RemoteMovie::remote() const
{
    return remote_;
}

std::shared_ptr<RemoteMovie> RemoteMovie::sharedSelf()
{
    // Empty when no shared_ptr owns this object; each caller checks it before handing it to the
    // remote or the downloads.
    return std::static_pointer_cast<RemoteMovie>(weak_from_this().lock());
}

// ---- the entry

QString RemoteMovie::title()
{
    return std::as_const(*this).title();
}

QString RemoteMovie::title() const
{
    return title_;
}

std::shared_ptr<Params> RemoteMovie::params()
{
    return cachedParams();
}

QString RemoteMovie::remoteFolderName() const
{
    const QJsonValue name = jsonEntry().value(QStringLiteral("name"));
    return name.isString() ? name.toString() : QString();
}

QString RemoteMovie::set() const
{
    return cachedParams()->setDescription();
}

QString RemoteMovie::clientId() const
{
    return cachedParams()->clientId();
}

QString RemoteMovie::serverId() const
{
    return cachedParams()->serverId();
}

qint64 RemoteMovie::dateSeconds() const
{
    return dateSeconds_;
}

QString RemoteMovie::suggestionIfPlaybackFails()
{
    return localized("Trying a lower resolution may help");
}

QSet<QString> RemoteMovie::tags()
{
    return cachedParams()->tags();
}

bool RemoteMovie::isEqualTo(const RemoteMovieItem &other) const
{
    const auto *movie = dynamic_cast<const RemoteMovie *>(&other);
    // Equal only for another RemoteMovie with an identical JSON entry; hash() serialises that same
    // entry, so equal entries give equal hashes.
    return movie && jsonEntry() == movie->jsonEntry();
}

size_t RemoteMovie::hash() const
{
    return qHash(QJsonDocument(jsonEntry()).toJson(QJsonDocument::Compact));
}

// ---- creation dates of the jobs this application queued

void RemoteMovie::setCreationDateForClientId(const QString &clientId)
{
    // A null id is ignored; an empty but non-null one is still stored.
    if (clientId.isNull())
        return;
    const QDateTime now = Clock::current().now();
    creationDates().with([&](QHash<QString, QDateTime> &dates) { dates.insert(clientId, now); });
}

QDateTime RemoteMovie::creationDateForClientId(const QString &clientId)
{
    // Absent ids give an invalid QDateTime, which timeSinceCreation() treats as unknown.
    return creationDates().with([&](const QHash<QString, QDateTime> &dates) { return dates.value(clientId); });
}

QHash<QString, QDateTime> RemoteMovie::creationDateDictionary()
{
    return creationDates().get();
}

void RemoteMovie::resetCreationDatesForTesting()
{
    creationDates().set({});
}

double RemoteMovie::timeSinceCreation() const
{
    QDateTime date;
    const QString client = clientId();
    // The time this process queued the job wins over the params' date.
    if (!client.isEmpty())
        date = creationDateForClientId(client);
    if (!date.isValid())
        date = cachedParams()->date();
    if (!date.isValid())
        return UnknownAge;
    // Milliseconds to seconds: a job queued 30 000 ms ago gives 30.0.
    return double(date.msecsTo(Clock::current().now())) / 1000.0;
}

// ---- status and texts

int RemoteMovie::status()
{
    return std::as_const(*this).status();
}

int RemoteMovie::status() const
{
    const QVariant value = entryValue(QStringLiteral("status"));
    // A non-string status counts as empty text and, like "segments-5", ends as StatusInProgress.
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
    if (text == QLatin1String("complete"))
        return StatusReady;
    if (text == QLatin1String("queued"))
        return StatusQueued;
    // "not processed" at 90 s gives Initialising, at 200 s Failed; an unknown age (9999999) is
    // always Failed.
    if (text == QLatin1String("not processed"))
        return timeSinceCreation() < InitialisingGrace ? StatusInitialising : StatusFailed;
    return StatusInProgress;
}

qint64 RemoteMovie::processedSeconds() const
{
    const QVariant value = entryValue(QStringLiteral("status"));
    if (value.typeId() != QMetaType::QString)
        return 0;
    const QString text = value.toString();
    if (!text.startsWith(SegmentsPrefix))
        return 0;
    // "segments-12" with seglen "6" gives 72 s; a missing or zero seglen uses 10, giving 120 s; a
    // negative count becomes 0.
    const qint64 segments = std::max<qint64>(0, integerValue(text.mid(SegmentsPrefix.size())));
    qint64 segmentLength = integerValue(cachedParams()->seglenString());
    if (segmentLength <= 0)
        segmentLength = 10;
    return segments * segmentLength;
}

QString RemoteMovie::percentConverted() const
{
    const QVariant value = entryValue(QStringLiteral("convertedpercent"));
    // Only a number produces text: 37 gives "37%"; otherwise the result is null, which
    // updateProgressMessage() tests.
    if (!plistIsNumber(value))
        return {};
    return qsFormat("%@%%", value);
}

QString RemoteMovie::statusText() const
{
    const int code = status();
    switch (code) {
    case StatusQueued:
        return localized("Queued.");
    case StatusInitialising:
        return localized("Processing...");
    case StatusInProgress:
        // More than 9 seconds, the same threshold below which updateProgressMessage() shows
        // nothing.
        return processedSeconds() > 9 ? localized("Ready to play. Tap to begin.") : localized("Processing...");
    case StatusFailed:
        return localized("VLC couldn't process this movie. Tap for more info.");
    default:
        return qsFormat("unexplained movie status %d", code);
    }
}

QString RemoteMovie::details()
{
    if (status() == StatusReady)
        return Movie::details();
    // A job that is not ready shows its status text instead of the usual movie details.
    setDetailsAreImportant(true);
    return statusText();
}

QString RemoteMovie::imageString()
{
    switch (status()) {
    case StatusQueued:
        return QStringLiteral("timer.png");
    case StatusInitialising:
        return ActivityImage;
    case StatusInProgress:
        // The spinner stays for the first hour after creation; later, or when the age is unknown,
        // the static icon shows.
        return timeSinceCreation() < SpinnerAge ? ActivityImage : QStringLiteral("remoteMovie.png");
    case StatusFailed:
        return QStringLiteral("alert.png");
    default:
        return QStringLiteral("remoteMovie.png");
    }
}

void RemoteMovie::updateProgressMessage()
{
    const int code = status();
    // Reset first, so each call starts over and every status without a message leaves progress at
    // -1.
    progressMessage_.clear();
    progress_ = -1;
    switch (code) {
    case StatusQueued:
    case StatusInitialising:
    case StatusReady:
    case StatusFailed:
        return;
    case StatusInProgress: {
        const qint64 seconds = processedSeconds();
        if (seconds < 10)
            return;
        const QString time = NSStringQS::timeStringFromSecs(seconds);
        const QString percent = percentConverted();
        if (percent.isNull()) {
            progressMessage_ = localized("Processed") + qsFormat(" : %@", time);
            return;
        }
        progressMessage_ = localized("Processed") + qsFormat(" : %@, %@", time, percent);
        // Whole percent, as the helper counts; anything out of range is held to 0 ... 1.
        const double converted = entryValue(QStringLiteral("convertedpercent")).toDouble();
        // 42.7 truncates to 42 and gives 0.42; 150 gives 1.0, -3 gives 0, NaN gives 0.
        progress_ = std::isfinite(converted) ? std::clamp(float(std::trunc(converted)) / 100.0f, 0.0f, 1.0f) : 0.0f;
        return;
    }
    default:
        progressMessage_ = qsFormat("unexplained movie status %d", code);
        return;
    }
}

bool RemoteMovie::showsProgress()
{
    updateProgressMessage();
    // Recomputed on every call, so the answer follows the entry as it is now.
    return !progressMessage_.isEmpty();
}

QStringList RemoteMovie::supportedActions()
{
    QStringList actions{ActionPlay, ActionPlayInVLC, ActionRename, ActionEditTags,
                        ActionDelete, ActionSettings, ActionInfo};
    // Queued jobs cannot be copied; for the others, copy goes in after the two play actions.
    if (status() != StatusQueued)
        actions.insert(2, ActionCopy);
    return actions;
}

// ---- playing

void RemoteMovie::playMovie()
{
    // Only ready and in-progress jobs fall through to streaming.
    switch (status()) {
    case StatusQueued:
        QSBlockAlertView::alertWithTitle(localized("Sorry!"), localized("This movie is in the queue waiting to be processed"),
                                         localized("Ok"))
            ->show();
        return;
    case StatusInitialising:
        return;
    case StatusFailed:
        badMovie();
        return;
    default:
        break;
    }
    if (!remote_) {
        QSLogError("no remote to play %@ from", title());
        return;
    }
    const QString folder = remoteFolderName();
    if (folder.isEmpty()) {
        QSLogError("no folder to play %@ from", title());
        return;
    }
    const QUrl url(qsFormat("%@/%@/stream.m3u8", remote_->host(), NSStringQS::fullyEscapedStringForUrl(folder)),
                   QUrl::StrictMode);
    if (!url.isValid()) {
        QSLogError("bad stream address for %@", title());
        return;
    }
    // Set before the player is pushed, since the player reads the address.
    setMovieURL(url);
    QSLogInfo("play: %@", url);
    configureAndPushMovieViewController();
}

void RemoteMovie::badMovie()
{
    if (MovieScreens *screens = MovieScreens::current())
        screens->showHelpPage(QStringLiteral("notProcessed"), QStringLiteral("htm"), QStringLiteral("Reelcast_Site"));
    else
        QSLogError("no screens to show the help page");
}

// ---- changing the job through the remote

void RemoteMovie::deleteMovie()
{
    QSLogInfo("deleted remote movie");
    // Without a server id the remote is not asked at all.
    if (serverId().isEmpty()) {
        QSBlockAlertView::alertWithTitle(localized("Doh!"),
                                         localized("the movie doesn't have an id, so can't be deleted from the remote"),
                                         localized("Ok"))
            ->show();
        return;
    }
    const auto self = sharedSelf();
    if (!remote_ || !self) {
        QSLogError("no remote to delete %@ from", title());
        return;
    }
    remote_->deleteRemoteMovieById(self);
}

void RemoteMovie::rename()
{
    // Old helpers get an alert instead; with no remote the base rename runs and validateRename()
    // logs the missing remote.
    if (remote_ && remote_->version() <= 3) {
        QSBlockAlertView::alertWithTitle(localized("Please update the Reelcast Helper"),
                                         localized("Please update this helper to the latest version"), localized("Ok"))
            ->show();
        return;
    }
    Movie::rename();
}

bool RemoteMovie::validateRename(const QString &newName)
{
    if (!Movie::validateRename(newName))
        return false;
    const auto self = sharedSelf();
    if (!remote_ || !self) {
        QSLogError("no remote to rename %@ on", title());
        return true;
    }
    remote_->renameMovie(self, newName);
    return true;
}

void RemoteMovie::setTags(const QSet<QString> &newTags)
{
    if (newTags == tags())
        return;
    const auto self = sharedSelf();
    if (remote_ && self)
        remote_->setTags(newTags, self);
    else
        QSLogError("no remote to tag %@ on", title());
    // The local tags change whether or not the remote was reached, so tags() shows the new set at
    // once.
    cachedParams()->setTags(newTags);
}

void RemoteMovie::copyToDeviceFromViewController(QObject *viewController)
{
    Q_UNUSED(viewController);
    MovieDownloads *downloads = MovieDownloads::current();
    const auto self = sharedSelf();
    if (!downloads || !self) {
        QSLogError("no movie controller to copy %@", title());
        return;
    }
    // The downloads controller takes the shared pointer; the view controller plays no part.
    downloads->downloadMovie(self);
}

void RemoteMovie::startCopyToDevice()
{
    copyToDeviceFromViewController(nullptr);
}
