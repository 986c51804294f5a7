#pragma once

#include "platform/ui/Screen.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class GstEngine;
class VideoPictureWidget;

// The full-window screen a pre-roll advert plays on: one GStreamer player without controls,
// its picture filling a black view. Escape closes the advert, as the system's own pre-roll
// offers. Main thread only.
class VideoAdPlayerViewController final : public Screen
{
    Q_OBJECT
public:
    explicit VideoAdPlayerViewController(QObject *parent = nullptr);
    ~VideoAdPlayerViewController() override;

    // Made on first use, with the view.
    GstEngine *moviePlayer();
    VideoPictureWidget *pictureView();

    // Shows the view over the whole of window, following its size; without a window, as a
    // full-screen window of its own.
    void coverWindow(QWidget *window);
    // Takes the view off the window again.
    void uncover();

Q_SIGNALS:
    // The person asked to close the advert.
    void closeRequested();

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VideoPictureWidget *picture_ = nullptr;
    QPointer<QWidget> window_;
    // Ends before the base screen deletes the view: the picture outlives the streaming threads.
    std::unique_ptr<GstEngine> player_;
};
