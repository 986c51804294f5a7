#pragma once

#include "platform/Logger.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

class Movie;

// The tags of local movie files, which have no parameters file of their own: a dictionary from
// movie id to tag list, kept whole in the synced store under "QSLocalTagDictionary" so that every
// device of the user sees them. Main thread only.
class LocalMovieTags
{
    QS_DECLARE_LOGGING
public:
    static inline const QString StoreKey = QStringLiteral("QSLocalTagDictionary");

    static LocalMovieTags &sharedInstance();
    // Test-only: the next sharedInstance() reads the store afresh.
    static void resetForTesting();

    // Stores the tags under the movie's id and writes the whole dictionary; nothing happens for a
    // movie without an id.
    void setTags(const QSet<QString> &tags, Movie *movie);
    // Empty when none are stored.
    QSet<QString> tagsForMovie(Movie *movie);

    QVariantMap tagDictionary() const { return tagDictionary_; }

private:
    LocalMovieTags();

    QVariantMap tagDictionary_;
};
