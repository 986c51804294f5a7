#include "platform/ui/Overlay.h"

#include "platform/ui/Animations.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>

Overlay::Overlay(QWidget *host)
    : View(host)
    , host_(host)
{
    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
    setFocusPolicy(Qt::StrongFocus);
    hide();
    // Looked at once the change is over: the focus may be on its way somewhere.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (!now || isCovered(now))
            QMetaObject::invokeMethod(this, [this, from = QPointer<QWidget>(old)] { keepFocus(from); },
                                      Qt::QueuedConnection);
    });
}

bool Overlay::isCovered(const QWidget *widget) const
{
    return widget && host_ && widget != this && host_->isAncestorOf(widget) && !isAncestorOf(widget);
}

void Overlay::keepFocus(QWidget *from)
{
    QWidget *focus = QApplication::focusWidget();
    if ((focus && !isCovered(focus)) || !isVisible() || testAttribute(Qt::WA_TransparentForMouseEvents)
        || !window()->isActiveWindow() || !isTopOverlay())
        return;
    // Back where it was in the overlay, else home.
    if (from && isAncestorOf(from) && from->isVisible() && from->isEnabled())
        from->setFocus(Qt::OtherFocusReason);
    else if (QWidget *home = focusHome())
        home->setFocus(Qt::OtherFocusReason);
}

bool Overlay::isTopOverlay() const
{
    if (!host_)
        return false;
    // Stacked as the host's children are: the last shown overlay is on top (one fading out is leaving).
    const QObjectList siblings = host_->children();
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        auto *overlay = qobject_cast<Overlay *>(*it);
        if (overlay && overlay->isVisible() && !overlay->testAttribute(Qt::WA_TransparentForMouseEvents))
            return overlay == this;
    }
    return false;
}

QWidget *Overlay::focusHome()
{
    return this;
}

void Overlay::present(bool animated)
{
    if (host_)
        setGeometry(host_->rect());
    Animations::cancel(fade_);
    QWidget *keys = QApplication::focusWidget();
    if (keys && keys != this && !isAncestorOf(keys))
        keysBefore_ = keys;
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
    if (!animated || !Animations::enabled()) {
        setAlpha(1);
        return;
    }
    setAlpha(0);
    fade_ = Animations::animate(this, 0.0, 1.0, fadeDuration, [this](const QVariant &v) { setAlpha(v.toReal()); });
}

void Overlay::fadeOut(bool animated, std::function<void()> completion)
{
    Animations::cancel(fade_);
    // Off the mouse at once: a closure run now may put another overlay up.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<Overlay> self(this);
    fade_ = Animations::animate(
        this, alpha(), 0.0, animated ? fadeDuration : 0.0, [this](const QVariant &v) { setAlpha(v.toReal()); },
        [self, completion = std::move(completion)](bool) {
            if (self) {
                const QWidget *keys = QApplication::focusWidget();
                const bool hadKeys = !keys || keys == self || self->isAncestorOf(keys);
                self->hide();
                // The keys go back where they were before it came (the screen under a sheet closed
                // with Escape hears its next Escape), rather than to nothing.
                QWidget *back = self->keysBefore_;
                if (hadKeys && back && back->isVisible() && back->isEnabled())
                    back->setFocus(Qt::OtherFocusReason);
            }
            if (completion)
                completion();
        });
}

bool Overlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == host_ && event->type() == QEvent::Resize) {
        setGeometry(host_->rect());
        hostResized();
    }
    return View::eventFilter(watched, event);
}

void Overlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    pressed_ = true;
}

void Overlay::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (pressed_ && rect().contains(event->position().toPoint())) {
        pressed_ = false;
        tappedOutside();
    }
    pressed_ = false;
}

void Overlay::tappedOutside()
{
}

void Overlay::hostResized()
{
}

bool Overlay::focusNextPrevChild(bool next)
{
    // The focus chain's stops inside the overlay, in the chain's order, from the overlay on.
    QList<QWidget *> stops;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
            && w->isVisible() && w->isEnabled())
            stops.append(w);
    }
    if (stops.isEmpty()) {
        setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    qsizetype to;
    if (at < 0)
        to = next ? 0 : stops.size() - 1;
    else
        to = (at + (next ? 1 : stops.size() - 1)) % stops.size();
    stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
