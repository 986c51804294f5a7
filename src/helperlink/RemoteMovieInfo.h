#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The stream information a helper's "info" command gave for each file path, with every "tracks-"
// list in track order. Main thread only.
class RemoteMovieInfo
{
public:
    // Keeps the reply's "info" under its "file"; a reply without "info" is logged and kept nowhere.
    void handleMovieInfo(const QVariant &reply);
    QVariantMap infoForMoviePath(const QString &path) const { return infoForMovies_.value(path).toMap(); }

private:
    QVariantMap infoForMovies_;
};
