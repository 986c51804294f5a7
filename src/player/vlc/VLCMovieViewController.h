#pragma once

#include "platform/Logger.h"
#include "platform/Scheduler.h"
#include "player/BaseMovieViewController.h"
#include "player/StreamEndCheck.h"
#include "player/vlc/VLCMovieAdaptor.h"

#include <QPointer>

#include "player/VideoPictureWidget.h"


// The player screen that plays with libvlc: one root media per movie on the process's one
// media-list player (so repeat can be switched), the picture drawn into a VideoPictureWidget.
// The end of a movie is libvlc's stop after its end (with repeat off); the engine's own stop
// after Done, and a stop after a failure, do not end the movie again. A failure is shown, and so
// is an end before the movie's first picture: libvlc ends a stream it cannot read without an error.
// So is an end well short of the movie's length, once what failed is known: libvlc also ends a
// stream whose parts fail, or whose server has gone, as if it had played to its end. While a
// playing movie's time stands still, waiting for data, the buffering HUD says so. Main thread only.
class VLCMovieViewController final : public BaseMovieViewController
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // Pictures larger than this are too much for the device (4K UHD).
    static constexpr qint64 MaxPicturePixels = 3840LL * 2160LL;
    // How often a playing movie's time is read, and for how many reads in a row it stands still
    // before it counts as waiting for data (libvlc's time moves in steps of up to a second).
    static constexpr qint64 waitingPollMs = 500;
    static constexpr int waitingPolls = 6;

    explicit VLCMovieViewController(QObject *parent = nullptr);
    ~VLCMovieViewController() override;

    // The one screen, made on first use and kept for the life of the process.
    static VLCMovieViewController *sharedInstance();
    // Test-only: the next sharedInstance() is made afresh.
    static void resetSharedForTesting();

    void setMovieToPlay(const std::shared_ptr<PlayableMovie> &movie) override;
    QWidget *movieView() override;
    VLCMovieAdaptor *getNewMovieAdaptor() override;
    VLCMovieAdaptor *adaptor() const { return adaptor_; }
    VlcEngine *engine() const { return engine_; }
    VideoPictureWidget *pictureView() const { return movieView_; }

    void playVideo() override;
    void movieStopped();
    void mediaDidFinishParsing();
    void mediaPlayerStateChanged(int state);
    // Whether a picture of this size plays smoothly here.
    static bool pictureSizeSuitsDevice(QSize size);

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // The resolution alert, once per movie, for the first size known.
    void checkResolution(QSize size);
    // libvlc ended (or stopped: `stopped`) by itself with repeat off: the end of play, or, well
    // short of the movie's length, a failure once what failed is known.
    void stoppedByItself(bool stopped);
    // One read of the time for the buffering HUD.
    void watchForWaiting();

    QPointer<VideoPictureWidget> movieView_;
    VlcEngine *engine_ = nullptr;
    QPointer<VLCMovieAdaptor> adaptor_;
    bool resolutionChecked_ = false;
    QPointer<StreamEndCheck> endCheck_;
    Scheduler::TaskId waitingWatch_ = 0;
    qint64 lastTimeMs_ = -1;
    int stillPolls_ = 0;
};
