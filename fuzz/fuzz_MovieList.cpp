// The helper's movie-list reply ("secure?command=movies") → the remote's RemoteMovie objects, and
// everything the movie screens read from them.

#include "FuzzSupport.h"

#include "helperlink/MovieListReply.h"
#include "helperlink/Params.h"
#include "helperlink/Remote.h"
#include "library/controller/LibraryFactories.h"
#include "library/movies/RemoteMovie.h"

#include <QJsonDocument>

namespace {

// Built on the first call and shared by every later input. The factories are installed before the
// Remote exists, so the movies it makes are the library's own types, which readMovie relies on
// when it casts to RemoteMovie.
Remote &remote()
{
    static Remote *remote = [] {
        LibraryFactories::install();
        auto *made = new Remote;
        made->setName(QStringLiteral("Den"));
        made->setHost(QStringLiteral("127.0.0.1:9"));
        return made;
    }();
    return *remote;
}

// Checks that a movie equals itself and is a RemoteMovie. It then calls every accessor the movie
// screens use, and their params, discarding the results so that only a crash or a failed check
// inside them shows.
void readMovie(const std::shared_ptr<RemoteMovieItem> &item)
{
    FUZZ_CHECK(item->isEqualTo(*item), item->title());
    const auto movie = std::dynamic_pointer_cast<RemoteMovie>(item);
    FUZZ_CHECK(movie != nullptr, QStringLiteral("the library's factory made no RemoteMovie"));
    (void)movie->title();
    (void)movie->details();
    (void)movie->status();
    (void)movie->imageString();
    if (const auto params = movie->params()) {
        (void)params->urlString();
        (void)params->date();
        (void)params->movieDuration();
    }
    (void)movie->tags();
    (void)movie->supportedActions();
    (void)movie->showsProgress();
    (void)movie->progress();
    (void)movie->progressMessage();
    (void)movie->suggestionIfPlaybackFails();
    (void)movie->remoteFolderName();
    (void)movie->set();
    (void)movie->clientId();
    (void)movie->serverId();
    (void)movie->dateSeconds();
    (void)movie->processedSeconds();
    (void)movie->percentConverted();
    (void)movie->timeSinceCreation();
    (void)movie->hash();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QByteArray body = FuzzSupport::bytes(data, size);
    QVariant reply;
    if (!FuzzSupport::helperReply(body, &reply))
        return 0;
    // Only a map reply carries a "movies" list. For any other reply, listed is 0 and the first
    // form's bound is skipped.
    const bool isList = reply.typeId() == QMetaType::QVariantMap;
    const qsizetype listed = reply.toMap().value(QStringLiteral("movies")).toList().size();
    // The list's own request hands over what its reader made off the main thread; the parsed
    // document and the variant form are taken too. The second and third apply the same list
    // again, so they keep the first one's movies.
    const MovieListReply read = MovieListReply::fromDocument(QJsonDocument::fromJson(body));
    // The order matters: the entry-count checks below pick their form by address, forms[0] for the
    // variant and forms[1] for the reader's result.
    const QVariant forms[] = {reply, QVariant::fromValue(read), QVariant::fromValue(QJsonDocument::fromJson(body))};
    for (const QVariant &form : forms) {
        remote().processMovieListJson(form);
        const Remote::MovieList movies = remote().remoteMovies();
        // Entries may be dropped but never multiplied. For example, a reply of 3 entries must
        // leave at most 3 movies.
        if (isList && &form == &forms[0])
            FUZZ_CHECK(movies.size() <= listed, QStringLiteral("%1 movies from %2 entries").arg(movies.size()).arg(listed));
        // When the reader accepted the document, each of its entries must become exactly one
        // movie, with none dropped and no duplicates.
        if (read.isValid() && &form == &forms[1])
            FUZZ_CHECK(movies.size() == read.entries().size(),
                       QStringLiteral("%1 movies from %2 entries").arg(movies.size()).arg(read.entries().size()));
        for (const auto &movie : movies)
            readMovie(movie);
        (void)remote().recentMovieDictionaries();
        remote().waitForRecents();
    }
    FuzzSupport::settle();
    return 0;
}
