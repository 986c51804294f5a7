/*
 * Shows a Screen's view inside a rounded panel on an overlay layer, placed against an anchor
 * rectangle. presentFromRect() records the anchor and the allowed arrows, moves the content view
 * into the panel and sizes both from panelFrame(). It then runs Screen::transition, so the content
 * gets its appearance calls around present(). dismiss() runs the reverse transition around a
 * fade-out. The destructor takes the content view out of the panel, so deleting the panel does not
 * delete it.
 */
#include "platform/ui/Popover.h"

#include "platform/ui/Animations.h"
#include "platform/ui/Screen.h"

#include <QEvent>
#include <QKeyEvent>

Popover::Popover(Screen *content, QWidget *window)
    : Overlay(window)
    , content_(content)
    , panel_(new View(this))
{
    panel_->setBackgroundColor(Qt::white);
    panel_->setCornerRadius(8);
    // Mid grey: the edge shows over light and dark screens alike.
    panel_->setBorder(1, QColor(128, 128, 128, 200));
    panel_->setClipsToBounds(true);
    panel_->installEventFilter(this);
    // An invalid or empty preferred size keeps the 320 by 480 default.
    if (content && content->preferredContentSize().isValid() && !content->preferredContentSize().isEmpty())
        size_ = content->preferredContentSize();
}

Popover::~Popover()
{
    if (content_ && content_->isViewLoaded() && content_->view()->parentWidget() == panel_)
        content_->view()->setParent(nullptr);
}

QRect Popover::panelFrame() const
{
    // An 8-point margin is kept on every side, so the panel shrinks to the layer's size minus 16
    // whenever the requested size is larger.
    const QSize s = size_.boundedTo(size() - QSize(16, 16));
    const int below = height() - anchor_.bottom() - 8;
    const int above = anchor_.top() - 8;
    // The panel goes below only when up arrows are allowed, and then only if it fits below, if
    // down arrows are not allowed, or if below has at least as much room as above; e.g. a 480-high
    // panel with 300 below and 200 above still goes below.
    const bool down = (arrows_ & ArrowUp) && (below >= s.height() || !(arrows_ & ArrowDown) || below >= above);
    // A 4-point gap separates the panel from the anchor on either side.
    int y = down ? anchor_.bottom() + 4 : anchor_.top() - 4 - s.height();
    int x = anchor_.center().x() - s.width() / 2;
    // Clamped into the margins; qMax keeps the upper bound from falling under 8 when the panel
    // fills the width the margins allow.
    x = qBound(8, x, qMax(8, width() - 8 - s.width()));
    y = qBound(8, y, qMax(8, height() - 8 - s.height()));
    return QRect(QPoint(x, y), s);
}

void Popover::presentFromRect(const QRect &rect, QWidget *view, unsigned arrows, bool animated)
{
    arrows_ = arrows == 0 ? unsigned(ArrowAny) : arrows;
    // Without a view or a host, the rect is taken as already being in this layer's coordinates.
    anchor_ = view && host() ? QRect(view->mapTo(host(), rect.topLeft()), rect.size()) : rect;
    if (content_) {
        QWidget *v = content_->view();
        v->setParent(panel_);
        // The content view fills the panel from the panel's own origin, so it is sized before the
        // panel gets its place.
        v->setGeometry(QRect(QPoint(), panelFrame().size()));
        v->show();
    }
    panel_->setGeometry(panelFrame());
    presented_ = true;
    // present() runs inside the change, so the content's viewWillAppear comes before the layer
    // shows and viewDidAppear comes when done() is called.
    Screen::transition(nullptr, content_, animated, [this, animated](std::function<void()> done) {
        present(animated);
        done();
    });
}

void Popover::dismiss(bool animated)
{
    if (!presented_)
        return;
    presented_ = false;
    // The guard lets the transition still end its appearance calls if the popover is deleted
    // before the change runs.
    QPointer<Popover> self(this);
    Screen::transition(content_, nullptr, animated, [self, animated](std::function<void()> done) {
        if (!self) {
            done();
            return;
        }
        self->fadeOut(animated, done);
    });
}

void Popover::setContentSize(const QSize &size, bool animated)
{
    size_ = size;
    const QRect target = panelFrame();
    Animations::animateFrame(panel_, target, animated ? Animations::standardDuration : 0.0);
    // The content view is resized only while the panel still holds it.
    if (content_ && content_->isViewLoaded() && content_->view()->parentWidget() == panel_)
        content_->view()->setGeometry(QRect(QPoint(), target.size()));
}

bool Popover::eventFilter(QObject *watched, QEvent *event)
{
    // Clicks the content leaves unhandled stop at the panel: only clicks outside it dismiss.
    if (watched == panel_
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        event->accept();
        return true;
    }
    return Overlay::eventFilter(watched, event);
}

void Popover::keyPressEvent(QKeyEvent *event)
{
    // The desktop's way out of a popover, as a click outside it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        tappedOutside();
        return;
    }
    Overlay::keyPressEvent(event);
}

void Popover::tappedOutside()
{
    // Ignored once dismissed, so repeated outside clicks or Escape presses emit didDismiss at most
    // once for each presentation.
    if (!presented_)
        return;
    dismiss(true);
    // Emitted after dismiss() has already cleared presented_, so isPresented() is false for
    // whoever handles it.
    emit didDismiss();
}

void Popover::hostResized()
{
    panel_->setGeometry(panelFrame());
    if (content_ && content_->isViewLoaded() && content_->view()->parentWidget() == panel_)
        content_->view()->setGeometry(panel_->rect());
}
