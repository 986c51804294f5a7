/*
 * Hosts one root screen in a top-level window and drives that screen's appearance from the
 * window's own show, hide and resize events. setRootScreen swaps the views through
 * Screen::transition. On the first showing, showEvent begins the root's appearance and leaves its
 * end to a FirstFrameWatch; once that frame is drawn, framed_ makes later showings end it at once.
 * endFirstAppearance is where a pending watch is dropped, so a hide or a root change before the
 * first frame still closes the appearance. The key window is a single process-wide weak pointer
 * shared by all windows.
 */
#include "platform/ui/Window.h"

#include "platform/FirstFrameWatch.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QHideEvent>
#include <QShowEvent>

namespace {
// A function-local static QPointer: it reads null once the key window is destroyed, without anyone
// clearing it.
QPointer<Window> &key()
{
    static QPointer<Window> window;
    return window;
}
} // namespace

Window::Window(QWidget *parent)
    : View(parent)
{
    setBackgroundColor(Qt::black);
}

Window::~Window()
{
    // The view is detached only while it is still a child here; left in place, Qt would delete it
    // along with the window.
    if (root_ && root_->isViewLoaded() && root_->view()->parentWidget() == this)
        root_->view()->setParent(nullptr); // the screen owns its view
}

Screen *Window::rootScreen() const
{
    return root_;
}

void Window::setRootScreen(Screen *screen)
{
    if (screen == root_)
        return;
    // An appearance still waiting for the first frame belongs to the old root, so it is ended
    // before root_ changes.
    endFirstAppearance();
    QPointer<Screen> old = root_;
    root_ = screen;
    // While the window is hidden, the transition is given null for both screens and tells neither
    // of them anything; the new root appears later, from showEvent.
    const bool visible = isVisible();
    Screen::transition(visible ? old.data() : nullptr, visible ? screen : nullptr, false,
                       [this, old, screen](std::function<void()> done) {
                           // The old root may already be destroyed (the QPointer reads null) or
                           // may never have loaded its view; then there is nothing to detach.
                           if (old && old->isViewLoaded()) {
                               old->view()->hide();
                               old->view()->setParent(nullptr);
                           }
                           if (screen) {
                               QWidget *v = screen->view();
                               v->setParent(this);
                               v->setGeometry(rect());
                               v->show();
                           }
                           done();
                       });
}

void Window::makeKeyAndVisible()
{
    makeKeyWindow();
    show();
}

void Window::makeKeyWindow()
{
    key() = this;
}

bool Window::isKeyWindow() const
{
    return key() == this;
}

QWidget *Window::keyWindow()
{
    if (key())
        return key();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow())
            return w;
    }
    return nullptr;
}

void Window::showEvent(QShowEvent *event)
{
    View::showEvent(event);
    // Spontaneous show events come from the window system, not from show(), so they do not start
    // the root's appearance again.
    if (root_ && !event->spontaneous()) {
        root_->beginAppearanceTransition(true, false);
        if (framed_) {
            root_->endAppearanceTransition();
        } else if (!firstFrame_) {
            firstFrame_ = new FirstFrameWatch(this, [this] {
                framed_ = true;
                endFirstAppearance();
            }, this);
        }
    }
}

void Window::endFirstAppearance()
{
    if (!firstFrame_)
        return;
    // deleteLater, because this can run inside the watch's own callback.
    firstFrame_->deleteLater();
    firstFrame_ = nullptr;
    if (root_)
        root_->endAppearanceTransition();
}

void Window::hideEvent(QHideEvent *event)
{
    View::hideEvent(event);
    endFirstAppearance();
    if (root_ && !event->spontaneous()) {
        root_->beginAppearanceTransition(false, false);
        root_->endAppearanceTransition();
    }
}

void Window::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    if (root_ && root_->isViewLoaded())
        root_->view()->setGeometry(rect());
}
