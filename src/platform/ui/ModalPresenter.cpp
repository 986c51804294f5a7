/*
 * Presents and dismisses screens by wrapping each presented screen's view in a ModalLayer over the
 * host, keyed by the presented screen in layers_. Presenting links the two screens, reparents the
 * view into the layer and runs a Screen transition that may slide it up. Dismissing drops the key
 * at once and slides the view back down. When that transition completes, it unlinks the screens,
 * detaches the view, deletes the layer and hands the keys back. QPointer guards let each
 * completion cope with screens or layers deleted during the animation.
 */
#include "platform/ui/ModalPresenter.h"

#include "platform/DeviceProfile.h"
#include "platform/ui/Animations.h"
#include "platform/ui/ModalLayer.h"
#include "platform/ui/Screen.h"

#include <QApplication>

QS_FIXED_LOGGING(ModalPresenter, 7)

ModalPresenter::ModalPresenter(QWidget *host)
    : host_(host)
{
}

// Deletes the layers no dismissal has removed; for a layer already deleted, data() is null and
// deleting it does nothing.
ModalPresenter::~ModalPresenter()
{
    for (const auto &layer : std::as_const(layers_))
        delete layer.data();
}

QWidget *ModalPresenter::layerFor(Screen *screen) const
{
    const auto it = layers_.constFind(screen);
    return it == layers_.constEnd() ? nullptr : it->data();
}

void ModalPresenter::present(Screen *presenting, Screen *screen, bool animated, std::function<void()> completion)
{
    // Refuses a missing host or screen, a screen already presented by some screen, and a screen
    // that already has a layer here.
    if (!host_ || !presenting || !screen || screen->presentingScreen() || layers_.contains(screen)) {
        QSLogError("cannot present %@", screen ? screen->metaObject()->className() : "null");
        return;
    }
    // The tablet idiom picks the centred sheet on a dimmed backdrop; any other idiom covers the
    // window.
    const bool sheet = DeviceProfile::sharedInstance().idiom() == DeviceProfile::Idiom::Tablet;
    auto *layer = new ModalLayer(host_, screen, sheet);
    layers_.insert(screen, layer);
    Screen::setPresentation(presenting, screen);
    layer->present(animated);
    QWidget *v = screen->view();
    v->setParent(layer);
    v->show();
    // Frames are in the layer's coordinates, so they are set only after the view has become the
    // layer's child.
    const QRect target = layer->contentFrame();
    v->setGeometry(animated ? layer->offscreenFrame() : target);
    QPointer<ModalLayer> guard(layer);
    // When the presentation is not animated, or the layer is gone by then, done() is called at
    // once; otherwise it is called when the slide ends.
    Screen::transition(nullptr, screen, animated,
                       [guard, v, target, animated](std::function<void()> done) {
                           if (!guard || !animated) {
                               done();
                               return;
                           }
                           Animations::animateFrame(v, target, Animations::standardDuration,
                                                    [done](bool) { done(); });
                       },
                       [guard, screenGuard = QPointer<Screen>(screen), v, completion = std::move(completion)] {
                           // A screen that put the focus in its view as it appeared (a form's
                           // first field) keeps it there.
                           const QWidget *focus = guard ? v->window()->focusWidget() : nullptr;
                           if (guard && screenGuard && !(focus && v->isAncestorOf(focus)))
                               screenGuard->takeKeys(Qt::OtherFocusReason);
                           if (completion)
                               completion();
                       });
}

void ModalPresenter::dismiss(Screen *presenting, bool animated, std::function<void()> completion)
{
    // Only the screen that presenting has presented is dismissed; with nothing to dismiss, the
    // completion still runs, deferred to the next turn as a real dismissal's would be.
    Screen *screen = presenting ? presenting->presentedScreen() : nullptr;
    // Held through a QPointer so the completion can tell whether something else deleted the layer
    // first.
    QPointer<View> layerGuard = screen ? layers_.value(screen) : nullptr;
    if (!screen || !layerGuard) {
        if (completion && presenting)
            Animations::nextTurn(presenting, std::move(completion));
        return;
    }
    auto *layer = static_cast<ModalLayer *>(layerGuard.data());
    // Leaving: it takes neither clicks nor the focus from the screens it uncovers.
    layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A screen this one presents goes first, without animation.
    if (screen->presentedScreen())
        dismiss(screen, false, {});
    // Removed before the animation, so a second dismiss during the slide finds no layer and only
    // schedules its own completion.
    layers_.remove(screen);
    QWidget *v = screen->view();
    const QRect away = layer->offscreenFrame();
    QPointer<Screen> presentingGuard(presenting);
    QPointer<Screen> screenGuard(screen);
    Screen::transition(screen, nullptr, animated,
                       [v, away, animated](std::function<void()> done) {
                           if (!animated) {
                               done();
                               return;
                           }
                           Animations::animateFrame(v, away, Animations::standardDuration,
                                                    [done](bool) { done(); });
                       },
                       [presentingGuard, screenGuard, layerGuard, completion = std::move(completion)] {
                           // Teardown order: unlink the screens, hide and detach the view (the
                           // screen keeps it), delete the layer, and only then restore the focus,
                           // once the layer and the view are gone.
                           if (presentingGuard)
                               Screen::setPresentation(presentingGuard, nullptr);
                           if (screenGuard && screenGuard->isViewLoaded()) {
                               screenGuard->view()->hide();
                               screenGuard->view()->setParent(nullptr);
                           }
                           delete layerGuard.data();
                           if (presentingGuard)
                               giveKeysBack(presentingGuard);
                           if (completion)
                               completion();
                       });
}

void ModalPresenter::giveKeysBack(Screen *presenting)
{
    // The keys left with the screen that went: back to the presenting screen, where they were
    // before it presented, so that its keys (Escape going back) act at once.
    if (!presenting->isViewLoaded() || !presenting->view()->isVisible())
        return;
    // A focus still on a visible widget is left alone; the keys move only when the focus went away
    // with the dismissed view or there is none.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->isVisible())
        return;
    presenting->takeKeys(Qt::PopupFocusReason);
}
