#pragma once

#include "platform/Logger.h"
#include "player/BaseMovieViewController.h"
#include "player/vlc/VLCMovieAdaptor.h"

#include <QPointer>

#include "player/VideoPictureWidget.h"


// The player screen that plays with libvlc: one root media per movie on the process's one
// media-list player (so repeat can be switched), the picture drawn into a VideoPictureWidget.
// The end of a movie is libvlc's stop after its end (with repeat off); the engine's own stop
// after Done, and a stop after a failure, do not end the movie again. A failure is shown, and so
// is an end before the movie's first picture: libvlc ends a stream it cannot read without an error.
// Main thread only.
class VLCMovieViewController final : public BaseMovieViewController
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // Pictures larger than this are too much for the device (4K UHD).
    static constexpr qint64 MaxPicturePixels = 3840LL * 2160LL;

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

    QPointer<VideoPictureWidget> movieView_;
    VlcEngine *engine_ = nullptr;
    QPointer<VLCMovieAdaptor> adaptor_;
    bool resolutionChecked_ = false;
};
