/*
 * Keeps the played internet streams in the synced defaults store and caches them in memory after
 * the first read. Each change edits the cached list and then writes the whole list back, so the
 * store always holds the same order, newest first.
 */
#include "library/controller/StreamHistory.h"

#include "foundation/QSCloudDefaults.h"
#include "foundation/QSJsonableDefaults.h"
#include "library/controller/MovieController.h"
#include "library/movies/StreamMovie.h"

#include <QUrl>

QList<std::shared_ptr<StreamMovie>> StreamHistory::previousStreams()
{
    if (!streams_) {
        // The stream type is registered before decoding so that fromVariant can build StreamMovie
        // objects. Elements that decode to anything else are dropped.
        StreamMovie::registerJsonType();
        QList<std::shared_ptr<StreamMovie>> streams;
        for (const QVariant &element :
             QSCloudDefaults::jsonableObjectForKey(MovieController::StreamHistoryKey).toList()) {
            if (auto stream = std::dynamic_pointer_cast<StreamMovie>(QSJsonableDefaults::fromVariant(element)))
                streams << stream;
        }
        streams_ = streams;
    }
    return *streams_;
}

void StreamHistory::addStream(const std::shared_ptr<StreamMovie> &stream)
{
    if (!stream)
        return;
    QList<std::shared_ptr<StreamMovie>> streams = previousStreams();
    // Equality uses isEqual, not pointer identity. Playing a stream again therefore moves its
    // entry to the front instead of making a second one.
    streams.removeIf([&stream](const std::shared_ptr<StreamMovie> &old) { return old->isEqual(stream.get()); });
    streams.prepend(stream);
    // When the list is already full, adding a new stream pushes the oldest entry off the end.
    if (streams.size() > MovieController::MaxStreams)
        streams.resize(MovieController::MaxStreams);
    streams_ = streams;
    saveStreams();
}

void StreamHistory::deleteStream(const std::shared_ptr<StreamMovie> &stream)
{
    if (!stream)
        return;
    QList<std::shared_ptr<StreamMovie>> streams = previousStreams();
    streams.removeIf([&stream](const std::shared_ptr<StreamMovie> &old) { return old->isEqual(stream.get()); });
    streams_ = streams;
    saveStreams();
}

void StreamHistory::saveStreams()
{
    QVariantList stored;
    // Each stream is converted and the full list replaces the stored value, so deletions reach the
    // store as well.
    for (const auto &stream : previousStreams())
        stored << QSJsonableDefaults::toVariant(stream);
    QSCloudDefaults::setJsonableObject(stored, MovieController::StreamHistoryKey);
}

QList<std::shared_ptr<StreamMovie>> StreamHistory::debugStreams()
{
    return {
        std::make_shared<StreamMovie>(QUrl(QStringLiteral("rtsp://wowzaec2demo.streamlock.net/vod/mp4:BigBuckBunny_115k.mp4")),
                                      QStringLiteral("Big Buck Bunny (RTSP test stream)")),
        std::make_shared<StreamMovie>(QUrl(QStringLiteral("rtmp://wowzaec2demo.streamlock.net/vod/mp4:BigBuckBunny_115k.mp4")),
                                      QStringLiteral("Big Buck Bunny (RTMP test stream)")),
    };
}
