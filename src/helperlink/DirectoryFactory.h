#pragma once

#include "helperlink/DirectoryPage.h"

#include <memory>

// Makes the folder pages of a remote's browser. The movie library installs its own at start-up;
// without one, plain DirectoryPage objects are made. Called on the main thread.
class DirectoryFactory
{
public:
    virtual ~DirectoryFactory() = default;
    virtual std::shared_ptr<DirectoryPage> make(Remote &remote, const QString &path) = 0;

    // nullptr uninstalls (back to plain pages). The factory is not owned.
    static void install(DirectoryFactory *factory);
    // The installed factory's page, or a plain one; not yet browsing.
    static std::shared_ptr<DirectoryPage> makePage(Remote &remote, const QString &path);
};
