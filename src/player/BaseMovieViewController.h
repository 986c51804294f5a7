#pragma once

#include "platform/Logger.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "player/BaseMovieAdaptor.h"
#include "player/CanPlayMovie.h"
#include "player/RemoteControlEvent.h"

#include <QPointer>
#include <memory>

class BaseMovieVCHelper;

// The abstract player screen: forwards its whole life cycle to its screen helper, receives
// remote-control events while shown and starts the engine (playVideo) once per movie. The
// concrete screens are single instances that live for the whole process. Main thread only.
class BaseMovieViewController : public Screen, public CanPlayMovie
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    explicit BaseMovieViewController(QObject *parent = nullptr);
    ~BaseMovieViewController() override;

    BaseMovieVCHelper *helper() const { return helper_.get(); }

    void setMovieToPlay(const std::shared_ptr<PlayableMovie> &movie) override;
    QWidget *movieView() override { return nullptr; }
    BaseMovieAdaptor *getNewMovieAdaptor() override { return nullptr; }

    // Starts the engine on the movie; the concrete screens do it.
    virtual void playVideo() {}
    // Whether the engine's own view takes care of an external screen.
    virtual bool tvOutIsHandledNatively() { return false; }

    int preferredStatusBarStyle() const;
    bool prefersStatusBarHidden() const;
    bool shouldAutorotate() const;
    int supportedInterfaceOrientations() const;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    bool canBecomeFirstResponder() const { return true; }
    void remoteControlReceivedWithEvent(const RemoteControlEvent &event);

    // The status HUD (loading, buffering): null while none is shown. It lets touches through to
    // the overlay underneath.
    ProgressHUD *hud() const { return hud_; }
    void showHud(const QString &title, const QString &detail);
    void hideHud();

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::unique_ptr<BaseMovieVCHelper> helper_;
    QPointer<ProgressHUD> hud_;
    // The movie has been started: appearing again (around a full-screen advert) does not restart it.
    bool playVideoSent_ = false;
};
