#pragma once

#include "helperlink/HelperRequest.h"

#include <QList>
#include <QPointer>

// The helper requests a remote started that have not finished, so that a newer request can
// cancel the older ones of its type. Main thread only.
class RemoteOperations
{
public:
    // Follows `request` until it is done; `context` (the remote) ends the follow-up when it goes.
    void add(HelperRequest *request, QObject *context);
    QList<HelperRequest *> operations() const;
    void cancelRequestsOfTypes(const QList<int> &types);

private:
    QList<QPointer<HelperRequest>> operations_;
};
