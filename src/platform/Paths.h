#pragma once

#include <QString>

// Where everything lives on disk: one data root (REELCAST_DATA_DIR, else the XDG data location
// "Reelcast/"), with the phone's folder names inside it. Read anew on every call so tests can
// point it at a temporary folder.
class Paths
{
public:
    static QString dataRoot();
    static QString documentsDir();     // <root>/Documents
    static QString cachesDir();        // <root>/Library/Caches
    static QString logsDir();          // <root>/Library/Caches/Logs
    static QString appSupportDir();    // <root>/Library/Application Support
    static QString preferencesDir();   // <root>/Preferences
    static QString groupDir(const QString &groupId); // <root>/Group/<group id>
    // The shared folder standing in for the cloud account: REELCAST_CLOUD_DIR, else <root>/Cloud.
    static QString cloudDir();
    // The application's bundled resources (the "Reelcast_Site" pages and the files beside them):
    // the folder holding "Reelcast_Site" next to the binary, else in the install prefix; empty
    // when there is none.
    static QString resourceRoot();
    // Test-only: the resource folder to answer instead (empty: found again as above).
    static void setResourceRootForTesting(const QString &root);

    // Creates the folder (with its parents) when missing; answers whether it exists afterwards.
    static bool ensureDir(const QString &path);
};
