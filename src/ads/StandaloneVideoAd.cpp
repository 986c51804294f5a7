/*
 * Presents a pre-roll video advert through a PrerollPlayer and reports once whether it played. It
 * needs a blank video file, found beside the executable or in the shared data directory, and a
 * player that offers a pre-roll; that answer is worked out once and cached. Playback starts at
 * once while the player's screen is presented after a short delay, and shared state settles the
 * result from whichever finishes first.
 */
#include "ads/StandaloneVideoAd.h"

#include "ads/PrerollPlayer.h"
#include "platform/Scheduler.h"
#include "platform/ui/Screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

QS_DEFINE_LOGGING(StandaloneVideoAd, 7)

namespace {
QString &blankVideoOverride()
{
    static QString path;
    return path;
}
} // namespace

StandaloneVideoAd::StandaloneVideoAd(std::shared_ptr<PrerollPlayer> player)
    : player_(std::move(player))
{
}

QString StandaloneVideoAd::blankVideoPath()
{
    QStringList candidates;
    if (!blankVideoOverride().isEmpty()) {
        candidates.append(blankVideoOverride());
    } else {
        const QString appDir = QCoreApplication::applicationDirPath();
        candidates << appDir + QStringLiteral("/blank-video.m4v")
                   << appDir + QStringLiteral("/../share/reelcast/blank-video.m4v");
    }
    for (const QString &candidate : std::as_const(candidates)) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return {};
}

void StandaloneVideoAd::setBlankVideoPathForTesting(const QString &path)
{
    blankVideoOverride() = path;
}

bool StandaloneVideoAd::canPresentVideoAds()
{
    // Cached after the first call, so the file check is not repeated.
    if (!canPresent_) {
        if (blankVideoPath().isEmpty()) {
            // Without it the player's screen cannot be made: say so now rather than fail later.
            QSLogWarn("Can't find blank video");
            canPresent_ = false;
        } else {
            canPresent_ = player_ && player_->offersPreroll();
        }
    }
    return *canPresent_;
}

void StandaloneVideoAd::presentVideoAdWithCallback(Screen *from, Callback callback)
{
    if (!canPresentVideoAds()) {
        callback(false, QCoreApplication::translate("StandaloneVideoAd", "Video ads are not available on this version of iOS"));
        return;
    }
    struct State
    {
        bool finished = false;
        bool presenting = false;
        bool presented = false;
        bool calledBack = false;
        QString error;
        Callback callback;
    };
    auto state = std::make_shared<State>();
    state->callback = std::move(callback);
    // Runs the caller's callback once, whichever path finishes.
    auto callBack = [state](bool played) {
        if (state->calledBack)
            return;
        state->calledBack = true;
        state->callback(played, state->error);
    };
    std::weak_ptr<PrerollPlayer> weakPlayer = player_;
    player_->playPreroll([state, weakPlayer, callBack](const QString &error) {
        if (state->finished)
            return;
        state->error = error;
        state->finished = true;
        // Playback ending after the screen is up dismisses it and counts as played; ending during
        // the presentation leaves the result to the present completion.
        if (state->presented) {
            if (auto player = weakPlayer.lock())
                player->dismiss();
            callBack(true);
        } else if (!state->presenting) {
            // Over within 0.2 s: nothing was shown.
            callBack(false);
        }
    });
    QPointer<Screen> screen(from);
    Scheduler::current().schedule(presentationDelayMs, [state, weakPlayer, screen, callBack]() {
        // The present waits presentationDelayMs; if playback has already finished, nothing is
        // shown.
        if (state->finished)
            return;
        auto player = weakPlayer.lock();
        if (!player)
            return;
        state->presenting = true;
        player->present(screen, [state, weakPlayer, callBack]() {
            state->presenting = false;
            state->presented = true;
            // Playback that ended mid-presentation is settled here.
            if (state->finished) {
                if (auto p = weakPlayer.lock())
                    p->dismiss();
                callBack(true);
            }
        });
    });
}
