/*
 * Plays the configured pre-roll clip on a video screen's GStreamer engine and reports its end
 * once. playPreroll() resolves the setting with clipUrl(), makes the screen and ties the engine's
 * status and failure signals and the close request to finish(). present() and dismiss() cover and
 * uncover a window inside appearance transitions. finish() empties the stored completion before
 * calling it, and dropScreen() disconnects the screen and defers its deletion.
 */
#include "ads/HousePrerollPlayer.h"

#include "ads/AdsConfiguration.h"
#include "ads/VideoAdPlayerViewController.h"
#include "player/gstreamer/GstEngine.h"

#include <QDir>
#include <QWidget>

QS_DEFINE_LOGGING(HousePrerollPlayer, 7)

HousePrerollPlayer::HousePrerollPlayer() = default;

HousePrerollPlayer::~HousePrerollPlayer()
{
    // The guarded pointer reads null if the screen is already gone, and deleting null does
    // nothing.
    delete screen_.data();
}

QUrl HousePrerollPlayer::clipUrl(const QString &setting)
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return {};
    // An absolute path such as /srv/ads/../clip.mp4 is cleaned to /srv/clip.mp4 and becomes a file
    // address.
    if (QDir::isAbsolutePath(text))
        return QUrl::fromLocalFile(QDir::cleanPath(text));
    // Strict mode makes malformed text invalid instead of repaired, so it returns empty below.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == u"file" && url.isLocalFile() && !url.toLocalFile().isEmpty())
        return url;
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return url;
    return {};
}

bool HousePrerollPlayer::offersPreroll()
{
    const QString setting = AdsConfiguration::prerollClip();
    if (clipUrl(setting).isValid())
        return true;
    if (!setting.trimmed().isEmpty())
        QSLogWarn("the pre-roll clip is neither a path nor a file, http or https address: %@", setting);
    return false;
}

void HousePrerollPlayer::playPreroll(std::function<void(const QString &error)> completion)
{
    // Any screen of an earlier advert goes before the new completion takes the stored one's place.
    dropScreen();
    completion_ = std::move(completion);
    const QUrl url = clipUrl(AdsConfiguration::prerollClip());
    if (!url.isValid()) {
        finish(QStringLiteral("No pre-roll clip is configured"));
        return;
    }
    screen_ = new VideoAdPlayerViewController();
    GstEngine *engine = screen_->moviePlayer();
    // Using the screen as context disconnects these handlers when the screen is destroyed.
    QObject::connect(engine, &GstEngine::playbackStatusChanged, screen_, [this](int status) {
        if (status == GstEngine::Ended)
            finish(QString());
        else if (status == GstEngine::SlowStart)
            finish(QStringLiteral("The pre-roll clip did not start"));
    });
    QObject::connect(engine, &GstEngine::failed, screen_, [this](const QString &description) {
        finish(description.isEmpty() ? QStringLiteral("The pre-roll clip cannot be played") : description);
    });
    QObject::connect(screen_, &VideoAdPlayerViewController::closeRequested, screen_, [this]() { finish(QString()); });
    QSLogInfo("playing the pre-roll clip %@", url.toString(QUrl::RemoveUserInfo));
    engine->setUrl(url, 0);
    engine->play();
}

void HousePrerollPlayer::present(Screen *from, std::function<void()> presented)
{
    // Without a screen, or with one already shown, only the presented callback runs.
    if (screen_ && !screen_->isAppeared()) {
        QWidget *window = from && from->isViewLoaded() ? from->view()->window() : nullptr;
        screen_->beginAppearanceTransition(true, false);
        screen_->coverWindow(window);
        screen_->endAppearanceTransition();
    }
    presented();
}

void HousePrerollPlayer::dismiss()
{
    if (screen_ && screen_->isAppeared()) {
        screen_->beginAppearanceTransition(false, false);
        screen_->uncover();
        screen_->endAppearanceTransition();
    }
    dropScreen();
}

void HousePrerollPlayer::finish(const QString &error)
{
    if (!completion_)
        return;
    // Clearing the stored completion first means any signal raised by stop() or later finds it
    // empty and returns at the check above.
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (screen_) {
        screen_->moviePlayer()->stop();
        // Nothing was shown: nobody will dismiss it.
        if (!screen_->isAppeared())
            dropScreen();
    }
    completion(error);
}

void HousePrerollPlayer::dropScreen()
{
    if (!screen_)
        return;
    // Possibly inside one of its engine's signals: it goes on the next turn.
    screen_->disconnect();
    // The engine is disconnected as well, so a late status or failure signal cannot reach
    // finish().
    screen_->moviePlayer()->disconnect();
    screen_->deleteLater();
    screen_ = nullptr;
}
