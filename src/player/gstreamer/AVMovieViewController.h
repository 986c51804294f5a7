#pragma once

#include "platform/Logger.h"
#include "platform/NotificationCenter.h"
#include "player/gstreamer/AVMovieAdaptor.h"
#include "player/gstreamer/AVMovieViewManager.h"
#include "player/BaseMovieViewController.h"
#include "player/StreamEndCheck.h"

#include <QPointer>


// The player screen that plays with the platform player (playbin through AVMovieViewManager).
// While the movie loads, starts slowly or stalls, a HUD says so; playing hides it and tells the
// movie; the end leaves the screen; a failure leaves the screen in place behind the manager's
// alert, and so does an end well short of the movie's length once what failed is known; an end
// before the movie's first picture leaves it behind the player's own. Main thread only.
class AVMovieViewController final : public BaseMovieViewController
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    explicit AVMovieViewController(QObject *parent = nullptr);
    ~AVMovieViewController() override;

    // The one screen, made on first use and kept for the life of the process.
    static AVMovieViewController *sharedInstance();
    // Test-only: the next sharedInstance() is made afresh.
    static void resetSharedForTesting();

    void setMovieToPlay(const std::shared_ptr<PlayableMovie> &movie) override;
    QWidget *movieView() override;
    AVMovieAdaptor *getNewMovieAdaptor() override;
    AVMovieAdaptor *adaptor() const { return adaptor_; }
    AVMovieViewManager *movieViewManager() const { return movieViewManager_; }

    void playVideo() override;
    void movieStatusChanged();
    // The end of the movie: logs, HUD away, the end-of-play sequence, then the engine stops.
    void playbackEnded();

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // A movie with pictures (or with nothing playbin could read) ended without showing one.
    bool endedBeforeItsFirstPicture() const;
    // An end well short of the movie's length: what failed is asked, and then told as a failure.
    bool endedShort();

    QPointer<AVMovieViewManager> movieViewManager_;
    QPointer<AVMovieAdaptor> adaptor_;
    QPointer<StreamEndCheck> endCheck_;
    NotificationCenter::Token statusToken_ = 0;
};
