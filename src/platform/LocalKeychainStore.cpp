/*
 * Runs a keychain operation synchronously through the store's own methods. Its status, and for
 * CopyMatching the found data, reach the reply through runOnMain, so the answer comes later on the
 * main thread.
 */
#include "platform/LocalKeychainStore.h"

#include "platform/MainThread.h"

void LocalKeychainStore::start(Operation operation, const KeychainQuery &query, const QByteArray &data, Reply reply)
{
    QByteArray found;
    int status = Param;
    switch (operation) {
    case Operation::CopyMatching:
        status = copyMatching(query, &found);
        break;
    case Operation::Add:
        status = add(query, data);
        break;
    case Operation::Update:
        status = update(query, data);
        break;
    case Operation::Remove:
        status = remove(query);
        break;
    }
    runOnMain([reply = std::move(reply), status, found] { reply(status, found); });
}
