/*
 * Tracks a remote's live helper requests. Each added request is held by a weak pointer and dropped
 * when it signals done, and cancelRequestsOfTypes cancels the unfinished ones of the given types.
 */
#include "helperlink/RemoteOperations.h"

#include "helperlink/HelperRequest.h"
#include "helperlink/Remote.h"

QS_LOGGING_AS(Remote)

void RemoteOperations::add(HelperRequest *request, QObject *context)
{
    operations_.append(request);
    // Tying the connection to context disconnects it when that object is destroyed.
    QObject::connect(request, &HelperRequest::done, context,
                     [this](HelperRequest *finished) { operations_.removeAll(finished); });
}

QList<HelperRequest *> RemoteOperations::operations() const
{
    QList<HelperRequest *> result;
    for (const auto &operation : operations_) {
        if (operation && !operation->isFinished())
            result.append(operation);
    }
    return result;
}

void RemoteOperations::cancelRequestsOfTypes(const QList<int> &types)
{
    // Iterates a copy, so a cancel that emits done and shrinks operations_ does not disturb the
    // loop.
    for (HelperRequest *operation : operations()) {
        for (int type : types) {
            if (operation->type() == type) {
                QSLogInfo("cancel operation type %@ : %@", type, operation->description());
                operation->cancel();
                break;
            }
            QSLogDebug("Don't cancel type %@ : %@", type, operation->description());
        }
    }
}
