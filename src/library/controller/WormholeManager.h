#pragma once

#include "library/controller/Wormhole.h"
#include "platform/Logger.h"

#include <QString>
#include <functional>
#include <memory>

// The message channel shared with the group's extension, in the application group's "wormhole"
// folder. The player tells the extension about playback with "WormStatusChanged" (the extension
// then reads the group settings "QSGroupCurrentMovieTitle" and "QSGroupCurrentMovieIsPlaying")
// and hears the extension's remote-control commands as "WormCommand". One instance, made on
// first use on the main thread and used there only (the player's screens).
class WormholeManager
{
    QS_DECLARE_LOGGING
public:
    static inline const QString GroupId = QStringLiteral("group.QuellmoorSoftware.ReelcastGroup");
    static inline const QString DirectoryName = QStringLiteral("wormhole");
    static inline const QString StatusChangedMessage = QStringLiteral("WormStatusChanged");
    static inline const QString CommandMessage = QStringLiteral("WormCommand");

    // The commands the extension sends (the platform's remote-control codes).
    enum Command : int {
        CommandPlay = 100,
        CommandPause = 101,
        CommandStop = 102, // pauses too
        CommandTogglePlayPause = 103,
        CommandSkipForward = 104,
        CommandSkipBack = 105,
    };

    static WormholeManager &sharedInstance();

    std::shared_ptr<Wormhole> wormhole() const { return wormhole_; }
    void setWormhole(std::shared_ptr<Wormhole> wormhole) { wormhole_ = std::move(wormhole); }

    // "WormStatusChanged" with no object.
    void passStatusChanged();
    // Each "WormCommand" whose number is a command (100 to 105) goes to the listener; anything
    // else is logged as unrecognised and dropped. Replaces an earlier listener.
    void listenForCommands(std::function<void(int command)> listener);
    void stopListeningForCommands();

    // Drops the instance, as in a new process. Tests call it between cases; ProcessTeardown calls
    // it before the program ends.
    static void resetForTesting();

private:
    WormholeManager();

    std::shared_ptr<Wormhole> wormhole_;
};
