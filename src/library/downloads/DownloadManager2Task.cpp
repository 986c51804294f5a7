/*
 * Stores the task's fixed identifier and addresses; description, byte count and state begin empty,
 * zero and Suspended.
 */
#include "library/downloads/DownloadManager2Task.h"

DownloadManager2Task::DownloadManager2Task(quint64 taskIdentifier, const QString &source, const QUrl &url,
                                           const QString &bodyPath)
    : taskIdentifier_(taskIdentifier)
    , source_(source)
    , url_(url)
    , bodyPath_(bodyPath)
{
}
