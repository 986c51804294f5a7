/*
 * Keeps the tags of local movies as a map from movie id to a sorted string list. The map is read
 * once from the synced store when the shared instance is made, and written back whole after each
 * change. Lookups read only the in-memory map.
 */
#include "library/controller/LocalMovieTags.h"

#include "foundation/QSCloudDefaults.h"
#include "library/movies/Movie.h"

#include <QStringList>
#include <algorithm>
#include <memory>

QS_DEFINE_LOGGING(LocalMovieTags, 7)

namespace {

std::unique_ptr<LocalMovieTags> &instance()
{
    static std::unique_ptr<LocalMovieTags> tags;
    return tags;
}

} // namespace

LocalMovieTags &LocalMovieTags::sharedInstance()
{
    auto &tags = instance();
    // Made on first use; after resetForTesting the next call builds a new instance that reads the
    // store again.
    if (!tags)
        tags.reset(new LocalMovieTags);
    return *tags;
}

void LocalMovieTags::resetForTesting()
{
    instance().reset();
}

LocalMovieTags::LocalMovieTags()
    : tagDictionary_(QSCloudDefaults::objectForKey(StoreKey).toMap())
{
}

void LocalMovieTags::setTags(const QSet<QString> &tags, Movie *movie)
{
    const QString id = movie ? movie->serverIdOrHash() : QString();
    if (id.isEmpty())
        return;
    QStringList list(tags.begin(), tags.end());
    std::sort(list.begin(), list.end()); // a stable stored form for equal sets
    tagDictionary_.insert(id, QVariantList(list.begin(), list.end()));
    // The whole map is written, not only this movie's entry.
    QSCloudDefaults::setObject(tagDictionary_, StoreKey);
}

QSet<QString> LocalMovieTags::tagsForMovie(Movie *movie)
{
    const QString id = movie ? movie->serverIdOrHash() : QString();
    if (id.isEmpty())
        return {};
    const QStringList list = tagDictionary_.value(id).toStringList();
    return QSet<QString>(list.begin(), list.end());
}
