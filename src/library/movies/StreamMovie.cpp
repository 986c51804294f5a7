/*
 * Implements an internet stream. The address is kept through the base's setMovieURL, and the title
 * falls back to the address's host. Starting playback adds the stream to the controller's history
 * unless its address is temporary. Streams convert to and from a dictionary of address and title
 * for the synced store, and registerJsonType() hands the rebuilding function to the JSON registry.
 */
#include "library/movies/StreamMovie.h"

#include "foundation/QSJsonableRegistry.h"
#include "library/controller/MovieController.h"

QS_DEFINE_LOGGING(StreamMovie, 7)

StreamMovie::StreamMovie(const QUrl &url, const QString &title)
    : title_(title)
{
    setMovieURL(url);
}

StreamMovie::~StreamMovie() = default;

void StreamMovie::registerJsonType()
{
    // Adapts objectFromJson to the registry's base type; a rejected entry passes through as null.
    QSJsonableRegistry::registerType(JsonClassName, [](const QVariant &proxy) -> std::shared_ptr<QSJsonableDefaults> {
        return objectFromJson(proxy);
    });
}

QString StreamMovie::absoluteString(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

QString StreamMovie::title()
{
    return std::as_const(*this).title();
}

QString StreamMovie::title() const
{
    // An empty name (a rename to nothing, or one stored by an older version) is no name either.
    if (!title_.isEmpty())
        return title_;
    return movieURL().host();
}

void StreamMovie::savePosition(double position, double fullLength)
{
    // A stream always starts from the beginning.
    Q_UNUSED(position);
    Q_UNUSED(fullLength);
}

void StreamMovie::playbackStarted()
{
    // Locking fails when no shared_ptr owns this stream; then the history is skipped, with a log
    // entry, and playback is still marked.
    if (!streamAddressIsTemporary_) {
        if (const auto self = std::dynamic_pointer_cast<StreamMovie>(weak_from_this().lock()))
            MovieController::sharedInstance().addStream(self);
        else
            QSLogError("stream not shared - not added to the history");
    }
    Movie::playbackStarted();
}

bool StreamMovie::isEqual(const Movie *other) const
{
    if (other == this)
        return true;
    const auto *stream = qobject_cast<const StreamMovie *>(other);
    if (!stream)
        return false;
    // Compares the shown title, so an untitled stream equals one with the same address whose title
    // is its host.
    return absoluteString(movieURL()) == absoluteString(stream->movieURL()) && title() == stream->title();
}

qsizetype StreamMovie::hash() const
{
    // Equal streams have equal absolute strings and so equal lengths, which keeps hash()
    // consistent with isEqual().
    return absoluteString(movieURL()).length();
}

QVariant StreamMovie::proxyForJson() const
{
    QVariantMap proxy{{UrlStringKey, absoluteString(movieURL())}};
    const QString shownTitle = title();
    // The title is left out only when it is empty, that is with no title and no host.
    if (!shownTitle.isEmpty())
        proxy.insert(TitleKey, shownTitle);
    return proxy;
}

std::shared_ptr<StreamMovie> StreamMovie::objectFromJson(const QVariant &proxy)
{
    const QVariantMap map = proxy.toMap();
    const QVariant urlValue = map.value(UrlStringKey);
    // A missing or non-string address drops the entry.
    if (urlValue.typeId() != QMetaType::QString) {
        QSLogWarn("stream history entry without an address skipped");
        return nullptr;
    }
    const QUrl url(urlValue.toString(), QUrl::StrictMode);
    // A relative address such as "h/live", which has no scheme, cannot be streamed and is dropped.
    if (!url.isValid() || url.isRelative()) {
        QSLogWarn("stream history entry with an unusable address skipped");
        return nullptr;
    }
    const QVariant titleValue = map.value(TitleKey);
    // A non-string title becomes null, so the stream shows its host.
    const QString title = titleValue.typeId() == QMetaType::QString ? titleValue.toString() : QString();
    return std::make_shared<StreamMovie>(url, title);
}
