/*
 * Turns a movie-list entry into a movie. An installed factory, held in a process-wide atomic
 * pointer, makes it when present; otherwise a plain RemoteMovieItem is built from the entry.
 */
#include "helperlink/RemoteMovieFactory.h"

#include <atomic>

namespace {
std::atomic<RemoteMovieFactory *> installedFactory{nullptr};
}

void RemoteMovieFactory::install(RemoteMovieFactory *factory)
{
    installedFactory = factory;
}

std::shared_ptr<RemoteMovieItem> RemoteMovieFactory::makeMovie(Remote &remote, const QVariantMap &entry)
{
    return makeMovie(remote, QJsonObject::fromVariantMap(entry));
}

std::shared_ptr<RemoteMovieItem> RemoteMovieFactory::makeMovie(Remote &remote, const QJsonObject &entry)
{
    // The pointer is loaded once, so the null test and the call see the same factory.
    if (RemoteMovieFactory *factory = installedFactory.load())
        return factory->make(remote, entry);
    return std::make_shared<RemoteMovieItem>(entry);
}
