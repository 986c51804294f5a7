#pragma once

#include "helperlink/URLError.h"

#include <QString>

// Who hears about the background download manager's files: the movie controller, which hands each
// one to the copy it belongs to. Every call comes on the manager's delegate queue (one thread at a
// time, never the main thread).
class DownloadManager2Delegate
{
public:
    virtual ~DownloadManager2Delegate() = default;
    // One requested file ended. description: the destination relative to the local movie folder
    // ("<copy folder>/<file>"); error code 0 when the file is in place.
    virtual void segmentCompleted(const QString &description, const URLError &error) = 0;
    // Every copy should look again at what it is missing (after a reset or a watchdog clearing).
    virtual void updateAllDownloadQueues() = 0;
};
