#include "library/controller/WormholeManager.h"

#include "platform/PlistEqual.h"

QS_DEFINE_LOGGING(WormholeManager, 7)

namespace {
std::unique_ptr<WormholeManager> &instance()
{
    static std::unique_ptr<WormholeManager> manager;
    return manager;
}
} // namespace

WormholeManager &WormholeManager::sharedInstance()
{
    auto &manager = instance();
    if (!manager)
        manager.reset(new WormholeManager());
    return *manager;
}

void WormholeManager::resetForTesting()
{
    instance().reset();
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
    channel->listenForMessageWithIdentifier(CommandMessage, [listener = std::move(listener)](const QVariant &object) {
        if (!plistIsNumber(object)) {
            QSLogWarn("unrecognised remote event: %@", object);
            return;
        }
        const qint64 code = object.toLongLong();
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
