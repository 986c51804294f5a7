/*
 * Keeps one process-wide manager that holds the shared message channel and turns the player's
 * status notice and the extension's numbered commands into channel messages. sharedInstance()
 * makes the manager on first use and registers resetForTesting() with ProcessTeardown, so the
 * channel goes before the program ends. setWormhole() can replace the channel or set it to null,
 * so each method fetches it afresh and does nothing when it is null.
 */
#include "library/controller/WormholeManager.h"

#include "platform/PlistEqual.h"
#include "platform/ProcessTeardown.h"

#include <utility>

QS_DEFINE_LOGGING(WormholeManager, 7)

namespace {
// Not left to static destruction: its folder watcher goes before the program ends
// (ProcessTeardown).
WormholeManager *&instance()
{
    static WormholeManager *manager = nullptr;
    return manager;
}
} // namespace

WormholeManager &WormholeManager::sharedInstance()
{
    auto &manager = instance();
    if (!manager) {
        manager = new WormholeManager();
        // Each newly made instance registers again; a repeated teardown call is harmless because a
        // second reset deletes null.
        ProcessTeardown::add(&WormholeManager::resetForTesting);
    }
    return *manager;
}

void WormholeManager::resetForTesting()
{
    // Leaves the pointer null, so the next sharedInstance() builds a new manager with a new
    // channel.
    delete std::exchange(instance(), nullptr);
}

WormholeManager::WormholeManager()
    : wormhole_(std::make_shared<Wormhole>(GroupId, DirectoryName))
{
}

void WormholeManager::passStatusChanged()
{
    if (const auto channel = wormhole())
        channel->passMessageObject(QVariant(), StatusChangedMessage);
}

void WormholeManager::listenForCommands(std::function<void(int command)> listener)
{
    const auto channel = wormhole();
    if (!channel || !listener)
        return;
    // The listener is moved into the closure, and the channel replaces any earlier CommandMessage
    // listener.
    channel->listenForMessageWithIdentifier(CommandMessage, [listener = std::move(listener)](const QVariant &object) {
        if (!plistIsNumber(object)) {
            QSLogWarn("unrecognised remote event: %@", object);
            return;
        }
        const qint64 code = object.toLongLong();
        // The range is the enum's two ends: 100 to 105 pass, while 99 or 106 are logged and
        // dropped.
        if (code < CommandPlay || code > CommandSkipBack) {
            QSLogWarn("unrecognised remote event: %ld", code);
            return;
        }
        listener(int(code));
    });
}

void WormholeManager::stopListeningForCommands()
{
    if (const auto channel = wormhole())
        channel->stopListeningForMessageWithIdentifier(CommandMessage);
}
