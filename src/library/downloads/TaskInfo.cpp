#include "library/downloads/TaskInfo.h"

// Makes an entry for a destination, with no task and not cancelled.
TaskInfo::TaskInfo(const QString &destination)
    : destination_(destination)
{
}
