/*
 * Saves the two environment variables, points them at the temporary folder and its Cloud
 * subfolder, and restores them on destruction.
 */
#include "support/TempDataRoot.h"

TempDataRoot::TempDataRoot()
    : oldData_(qgetenv("REELCAST_DATA_DIR"))
    , oldCloud_(qgetenv("REELCAST_CLOUD_DIR"))
{
    qputenv("REELCAST_DATA_DIR", dir_.path().toUtf8());
    qputenv("REELCAST_CLOUD_DIR", (dir_.path() + QStringLiteral("/Cloud")).toUtf8());
}

TempDataRoot::~TempDataRoot()
{
    auto restore = [](const char *name, const QByteArray &old) {
        // An empty saved value is treated as unset, so the variable is removed.
        if (old.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, old);
    };
    restore("REELCAST_DATA_DIR", oldData_);
    restore("REELCAST_CLOUD_DIR", oldCloud_);
}
