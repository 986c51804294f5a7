#pragma once

#include "helperlink/Remote.h"
#include "helperlink/RemoteMovieItem.h"

#include <QJsonObject>
#include <QVariantMap>
#include <memory>

// Makes the movies of a helper's movie list. The movie library installs its own at start-up;
// without one, plain RemoteMovieItem objects are made. Called on the main thread.
class RemoteMovieFactory
{
public:
    virtual ~RemoteMovieFactory() = default;
    virtual std::shared_ptr<RemoteMovieItem> make(Remote &remote, const QJsonObject &entry) = 0;

    // nullptr uninstalls (back to plain items). The factory is not owned.
    static void install(RemoteMovieFactory *factory);
    // The installed factory's movie, or a plain item.
    static std::shared_ptr<RemoteMovieItem> makeMovie(Remote &remote, const QJsonObject &entry);
    static std::shared_ptr<RemoteMovieItem> makeMovie(Remote &remote, const QVariantMap &entry);
};
