/*
 * Keeps a process-wide pointer to an installed page factory and makes folder pages through it, or
 * plain DirectoryPage objects when none is installed.
 */
#include "helperlink/DirectoryFactory.h"

#include <atomic>

namespace {
std::atomic<DirectoryFactory *> installedFactory{nullptr};
}

void DirectoryFactory::install(DirectoryFactory *factory)
{
    installedFactory = factory;
}

std::shared_ptr<DirectoryPage> DirectoryFactory::makePage(Remote &remote, const QString &path)
{
    if (DirectoryFactory *factory = installedFactory.load())
        return factory->make(remote, path);
    return std::make_shared<DirectoryPage>(&remote, path);
}
