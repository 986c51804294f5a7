#pragma once

#include "helperlink/KeychainWrapper.h"
#include "platform/KeychainStore.h"

#include <QByteArray>
#include <QVariant>
#include <functional>

// The keychain answers later; a test waits for the answer with the event loop running (with a
// generous guard against a hang only).
namespace KeychainWaits {
struct Answer
{
    bool came = false;
    int status = 0;
    QByteArray data;
};

// Starts the operation on the store and waits for its answer.
Answer run(KeychainStore &store, KeychainStore::Operation operation, const KeychainQuery &query,
           const QByteArray &data = QByteArray());
// Starts a wrapper's operation (lookUp, setObject, resetKeychainItem: given its closure) and
// waits for its status; -1 when none came.
int status(const std::function<void(KeychainWrapper::Done)> &operation);
// The password item's value as a new wrapper looks it up: the stored table, or the placeholder.
QVariant storedValue();
} // namespace KeychainWaits
