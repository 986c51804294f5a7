#include "library/controller/LibraryFactories.h"

#include "helperlink/DirectoryFactory.h"
#include "helperlink/RemoteMovieFactory.h"
#include "library/movies/Directory.h"
#include "library/movies/RemoteMovie.h"
#include "platform/MainThread.h"

namespace {

class MovieFactory final : public RemoteMovieFactory
{
public:
    std::shared_ptr<RemoteMovieItem> make(Remote &remote, const QJsonObject &entry) override
    {
        // The remote's queue may hold the last reference to a replaced list: the movies are
        // objects of the main thread and are deleted there.
        return std::shared_ptr<RemoteMovie>(new RemoteMovie(entry, &remote), [](RemoteMovie *movie) {
            if (isMainThread())
                delete movie;
            else
                runOnMain([movie] { delete movie; });
        });
    }
};

class PageFactory final : public DirectoryFactory
{
public:
    std::shared_ptr<DirectoryPage> make(Remote &remote, const QString &path) override
    {
        return std::make_shared<Directory>(&remote, path);
    }
};

MovieFactory movieFactory;
PageFactory pageFactory;

} // namespace

void LibraryFactories::install()
{
    RemoteMovieFactory::install(&movieFactory);
    DirectoryFactory::install(&pageFactory);
}

void LibraryFactories::uninstall()
{
    RemoteMovieFactory::install(nullptr);
    DirectoryFactory::install(nullptr);
}
