/*
 * Builds the black, full-window screen that a pre-roll advert plays on, and places it over a host
 * window. The base screen's view() builds the widgets through loadView(). pictureView() and
 * moviePlayer() both go through view(), so the engine is always made with a picture widget to draw
 * into. coverWindow() reparents the view onto the window and watches the window for resizes and
 * destruction; uncover() undoes both. The same event filter serves the view and the window: it
 * keeps the view sized to the window and turns Escape into closeRequested().
 */
#include "ads/VideoAdPlayerViewController.h"

#include "player/VideoPictureWidget.h"
#include "player/gstreamer/GstEngine.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWidget>

VideoAdPlayerViewController::VideoAdPlayerViewController(QObject *parent)
    : Screen(parent)
{
}

VideoAdPlayerViewController::~VideoAdPlayerViewController() = default;

GstEngine *VideoAdPlayerViewController::moviePlayer()
{
    // The engine gets the picture widget when it is constructed, so the first call also builds the
    // view if that has not happened yet.
    if (!player_)
        player_ = std::make_unique<GstEngine>(pictureView());
    return player_.get();
}

VideoPictureWidget *VideoAdPlayerViewController::pictureView()
{
    // Called only for its effect: the first view() runs loadView(), which is the only place
    // picture_ is set.
    view();
    return picture_;
}

void VideoAdPlayerViewController::loadView()
{
    auto *root = new QWidget();
    root->setObjectName(QStringLiteral("videoAdPlayer"));
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::black);
    root->setPalette(palette);
    root->setFocusPolicy(Qt::StrongFocus);
    root->installEventFilter(this);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    picture_ = new VideoPictureWidget(root);
    // Focus given to the picture passes to the root, whose event filter sees the key presses.
    picture_->setFocusProxy(root);
    layout->addWidget(picture_);
    setView(root);
}

void VideoAdPlayerViewController::coverWindow(QWidget *window)
{
    QWidget *root = view();
    // window_ is a QPointer, so it becomes null on its own if the window is deleted later.
    window_ = window;
    if (!window) {
        root->showFullScreen();
        return;
    }
    // As a child of the window, the view paints over the window's contents; raise() below puts it
    // above the window's other children.
    root->setParent(window);
    root->setGeometry(window->rect());
    // Lets eventFilter() follow the window's resizes and its Escape key presses.
    window->installEventFilter(this);
    // A window going away first would take the picture with it while the player still draws
    // into it: the view leaves before the window deletes its children.
    connect(window, &QObject::destroyed, this, [this, root]() {
        window_ = nullptr;
        root->hide();
        root->setParent(nullptr);
    });
    root->raise();
    root->show();
}

void VideoAdPlayerViewController::uncover()
{
    // window_ is null after the destroyed handler ran; the deleted window took its filter and
    // connection with it.
    if (window_) {
        window_->removeEventFilter(this);
        disconnect(window_, &QObject::destroyed, this, nullptr);
    }
    window_ = nullptr;
    QWidget *root = view();
    root->hide();
    root->setParent(nullptr);
}

void VideoAdPlayerViewController::viewDidAppear(bool animated)
{
    Screen::viewDidAppear(animated);
    // Takes the keys while shown, so that Escape reaches the advert rather than the player below.
    view()->setFocus(Qt::OtherFocusReason);
}

void VideoAdPlayerViewController::viewWillDisappear(bool animated)
{
    Screen::viewWillDisappear(animated);
    view()->clearFocus();
}

bool VideoAdPlayerViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is passed on (false) so the window still handles it; only the view's geometry
    // follows it.
    if (watched == window_ && event->type() == QEvent::Resize) {
        view()->setGeometry(window_->rect());
        return false;
    }
    // Escape is consumed whether it arrives at the view or at the covered window, because both
    // carry this filter.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
        return true;
    }
    return Screen::eventFilter(watched, event);
}
