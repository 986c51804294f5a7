/*
 * Installs process-wide factories so that remotes build their movie entries as RemoteMovie objects
 * and their folder pages as Directory pages, each bound to the remote passed in. uninstall()
 * installs null in both places.
 */
#include "library/LibraryFactories.h"

#include "helperlink/DirectoryFactory.h"
#include "helperlink/RemoteMovieFactory.h"
#include "library/Directory.h"
#include "library/RemoteMovie.h"

namespace {

class MovieFactory final : public RemoteMovieFactory
{
public:
    std::shared_ptr<RemoteMovieItem> make(Remote &remote, const QVariantMap &entry) override
    {
        return std::make_shared<RemoteMovie>(entry, &remote);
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

// File-level statics, so the pointers handed to install() stay valid for the life of the program.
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
