/*
 * Turns asynchronous keychain calls into blocking ones for tests: it runs the event loop until the
 * callback records an answer or the two-minute guard runs out.
 */
#include "support/KeychainWaits.h"

#include <QTest>
#include <memory>

namespace {
// A keyring call may take up to its own limit; a hang fails the test after this.
constexpr int GuardMs = 120000;
} // namespace

KeychainWaits::Answer KeychainWaits::run(KeychainStore &store, KeychainStore::Operation operation,
                                         const KeychainQuery &query, const QByteArray &data)
{
    // Shared ownership: the callback may still fire after run() has returned on a timeout, and it
    // needs somewhere to write.
    auto answer = std::make_shared<Answer>();
    store.start(operation, query, data, [answer](int status, const QByteArray &found) {
        answer->came = true;
        answer->status = status;
        answer->data = found;
    });
    // The wait's result is dropped; after a timeout, came stays false in the returned Answer.
    static_cast<void>(QTest::qWaitFor([answer] { return answer->came; }, GuardMs));
    return *answer;
}

int KeychainWaits::status(const std::function<void(KeychainWrapper::Done)> &operation)
{
    // -1 marks no answer yet, so an operation that really answers -1 looks the same as a timeout.
    auto status = std::make_shared<int>(-1);
    operation([status](int answered) { *status = answered; });
    static_cast<void>(QTest::qWaitFor([status] { return *status != -1; }, GuardMs));
    return *status;
}

QVariant KeychainWaits::storedValue()
{
    auto wrapper = std::make_shared<KeychainWrapper>();
    // The wrapper is shared with the closure, so it outlives this call as long as its callback is
    // pending.
    status([wrapper](KeychainWrapper::Done done) { wrapper->lookUp(std::move(done)); });
    return wrapper->objectForKey(KeychainWrapper::ValueDataKey);
}
