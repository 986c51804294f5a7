/*
 * Free functions over plain QWidgets that use the View subclass for tag, alpha, tint, border and
 * autoresizing when the widget is one, and skip or fall back otherwise. Interface files are
 * closures kept in a process-wide name table: registerNib fills it and viewFromNib calls from it.
 * The log dumps walk the tree and share one depth counter for indentation, raising it per level
 * and lowering it by the same count on the way out. The animated helpers hold their widget through
 * QPointer, so a widget destroyed mid-animation is not touched.
 */
#include "foundation/UIViewQS.h"

#include "platform/Logger.h"
#include "platform/ui/Animations.h"
#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/UiDevice.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualFormat.h"

#include <QHash>
#include <QPainter>
#include <cmath>

QS_FIXED_LOGGING(UIViewQS, 7)

namespace UIViewQS {

namespace {

// Name-to-maker table, created on first use; registering a name again replaces its maker.
QHash<QString, std::function<QWidget *()>> &nibs()
{
    static QHash<QString, std::function<QWidget *()>> table;
    return table;
}

// The nesting depth the dumps share.
int &depth()
{
    static int value = 0;
    return value;
}

// Two spaces per level of the shared depth.
QString indent()
{
    return QString(depth() * 2, QLatin1Char(' '));
}

// The bounds printed are always the origin with the frame's size. A widget that is not a View
// reports tag 0, a clear background and alpha 1.
QString describe(const QWidget *view)
{
    const auto *asView = qobject_cast<const View *>(view);
    const QRect g = view->geometry();
    return qsFormat("%@tag %@ background %@ %@ alpha %@ frame (%@ %@; %@ %@) bounds (0 0; %@ %@)", indent(),
                    asView ? asView->tag() : 0,
                    asView && asView->backgroundColor().isValid() ? asView->backgroundColor().name(QColor::HexArgb)
                                                                  : QStringLiteral("clear"),
                    view->metaObject()->className(), asView ? asView->alpha() : 1.0, g.x(), g.y(), g.width(),
                    g.height(), g.width(), g.height());
}

// Direct children only, in the order of the children list, which raise and lower rearrange.
QList<QWidget *> children(QWidget *view)
{
    return view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
}

} // namespace

// Nothing is installed unless the whole format parses. Each constraint is then installed on its
// own, and one the view refuses is logged but still returned in the list.
LayoutConstraintList addConstraintsWithVisualFormat(QWidget *view, const QString &format, unsigned options,
                                                    const QVariantMap &metrics, const QMap<QString, QWidget *> &views)
{
    Q_UNUSED(options)
    LayoutConstraintList constraints;
    QString error;
    if (!view || !VisualFormat::parse(format, metrics, views, constraints, &error)) {
        QSLogError("cannot use the layout \"%@\": %@", format, error);
        return {};
    }
    for (const auto &c : constraints) {
        if (!c->install(view))
            QSLogError("%@ lays out its children itself: \"%@\" is not applied", view->metaObject()->className(),
                       format);
    }
    return constraints;
}

// Turns the priority into a Qt size policy on one axis only, leaving the other axis as it was. At
// or above LayoutConstraint::defaultHigh gives Fixed, below defaultLow gives Ignored, and anything
// between gives Preferred.
void setCompressionAndHuggingPriority(QWidget *view, double priority, Qt::Orientation axis)
{
    if (!view)
        return;
    QSizePolicy policy = view->sizePolicy();
    QSizePolicy::Policy p = QSizePolicy::Preferred;
    if (priority >= LayoutConstraint::defaultHigh)
        p = QSizePolicy::Fixed;
    else if (priority < LayoutConstraint::defaultLow)
        p = QSizePolicy::Ignored;
    if (axis == Qt::Horizontal)
        policy.setHorizontalPolicy(p);
    else
        policy.setVerticalPolicy(p);
    view->setSizePolicy(policy);
}

View *flexibleViewWithFrame(const QRect &frame)
{
    auto *view = new View;
    view->setGeometry(frame);
    view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    return view;
}

QWidget *viewFromNib(const QString &name)
{
    // An unknown name yields an empty function, which is caught here before it would be called.
    const auto maker = nibs().value(name);
    if (!maker) {
        QSLogError("no interface file %@", name);
        return nullptr;
    }
    return maker();
}

void registerNib(const QString &name, std::function<QWidget *()> maker)
{
    nibs().insert(name, std::move(maker));
}

void removeAllSubviews(QWidget *view)
{
    if (!view)
        return;
    // Each child is hidden and unparented at once so it leaves the view immediately. It is deleted
    // later by the event loop, so a child still handling an event is not destroyed under it.
    for (QWidget *child : children(view)) {
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
}

void bringRightToFront(QWidget *view)
{
    // Stops at the top-level widget, which has no parent to be raised within.
    for (QWidget *w = view; w && w->parentWidget(); w = w->parentWidget())
        w->raise();
}

QWidget *firstViewNamed(QWidget *view, const QString &className)
{
    if (!view)
        return nullptr;
    // Checks each child, then that child's whole subtree, before moving on, so a deep match under
    // an earlier child wins over a shallow one under a later child. Class names must match
    // exactly.
    for (QWidget *child : children(view)) {
        if (QLatin1String(child->metaObject()->className()) == className)
            return child;
        if (QWidget *found = firstViewNamed(child, className))
            return found;
    }
    return nullptr;
}

QList<QWidget *> allSubviews(QWidget *view)
{
    if (!view)
        return {};
    const QList<QWidget *> direct = children(view);
    QList<QWidget *> all = direct;
    for (QWidget *child : direct)
        all += allSubviews(child);
    return all;
}

void setTopLeftX(QWidget *view, int x, int y)
{
    if (view)
        view->move(x, y);
}

void setOrigin(QWidget *view, const QPoint &origin)
{
    if (view)
        view->move(origin);
}

void centreInSuperview(QWidget *view)
{
    if (!view || !view->parentWidget())
        return;
    const QSize parent = view->parentWidget()->size();
    // Rounds half-pixel offsets: a 101-wide child in a 200-wide parent lands at x = qRound(49.5) =
    // 50. The flexible margins then keep it centred as the parent resizes.
    view->move(qRound(parent.width() / 2.0 - view->width() / 2.0), qRound(parent.height() / 2.0 - view->height() / 2.0));
    if (auto *asView = qobject_cast<View *>(view))
        asView->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin | View::FlexibleTopMargin
                                    | View::FlexibleBottomMargin);
}

void positionViewAtBottom(QWidget *view, QWidget *child)
{
    if (!view || !child)
        return;
    // Keeps x and changes only y; a child taller than the view gets a negative y.
    child->move(child->x(), view->height() - child->height());
    if (auto *asView = qobject_cast<View *>(child))
        asView->setAutoresizingMask(View::FlexibleTopMargin);
}

void moveSubviewsDownInIOS7(QWidget *view)
{
    if (!view)
        return;
    // On a platform that reports no status bar height, the children stay where they are.
    const int down = qRound(UiDevice::statusBarHeight());
    if (down == 0)
        return;
    for (QWidget *child : children(view))
        child->move(child->x(), child->y() + down);
}

void alignToPixelBoundaries(QWidget *view)
{
    if (!view)
        return;
    const double scale = UiDevice::screenScale();
    const QPoint origin = view->pos();
    // Scales to device pixels, truncates, then scales back. At scale 1.5, x 7 becomes int(10.5) =
    // 10, and 10 / 1.5 = 6.67 truncates to 6, so the view moves left by one.
    const QPoint aligned(int(std::trunc(int(origin.x() * scale) / scale)), int(std::trunc(int(origin.y() * scale) / scale)));
    if (aligned != origin)
        view->move(aligned);
}

void clearBackground(QWidget *view)
{
    if (auto *asView = qobject_cast<View *>(view))
        asView->setBackgroundColor(Qt::transparent);
    else if (view)
        view->setAutoFillBackground(false);
}

void setBorderWidth(QWidget *view, double width, const QColor &colour)
{
    if (auto *asView = qobject_cast<View *>(view))
        asView->setBorder(width, colour);
}

void safeSetTintColor(QWidget *view, const QColor &colour)
{
    if (auto *asView = qobject_cast<View *>(view))
        asView->setTintColor(colour);
}

Image imageOfView(QWidget *view)
{
    if (!view || view->size().isEmpty())
        return Image();
    const double scale = UiDevice::screenScale();
    // The image is sized in device pixels: 100 by 40 at scale 2 gives 200 by 80. The ratio is set
    // while rendering so widget units fill the image, then reset to 1 because Image carries the
    // scale separately.
    QImage pixels(qRound(view->width() * scale), qRound(view->height() * scale), QImage::Format_ARGB32_Premultiplied);
    pixels.setDevicePixelRatio(scale);
    pixels.fill(Qt::transparent);
    view->render(&pixels, QPoint(), QRegion(), QWidget::DrawChildren);
    pixels.setDevicePixelRatio(1);
    return Image(pixels, scale);
}

void exchangeSubview(QWidget *view, QWidget *first, QWidget *second)
{
    if (!view || !first || !second || first->parentWidget() != view || second->parentWidget() != view) {
        qInfo("couldn't exchange views, one isn't there");
        return;
    }
    // Children are kept back to front; swap the two and restack in the new order.
    QList<QWidget *> order = children(view);
    const qsizetype i = order.indexOf(first), j = order.indexOf(second);
    order.swapItemsAt(i, j);
    // Raising each child in list order puts it on top in turn, so the last one ends frontmost and
    // the swapped pair trade places. When first equals second, nothing changes.
    for (QWidget *w : order)
        w->raise();
}

void useFadeToAnimateLayerChangeDuration(QWidget *view, double seconds)
{
    // Only the change made right after this call fades, because the snapshot is taken now. An
    // empty or parentless view gets no fade.
    if (!view || view->size().isEmpty() || !view->parentWidget())
        return;
    // The old look is laid over the view and fades as the new one shows through.
    auto *cover = new ImageView(imageOfView(view), view->parentWidget());
    cover->setGeometry(view->geometry());
    cover->show();
    cover->raise();
    QPointer<ImageView> guard(cover);
    Animations::animate(
        cover, 1.0, 0.0, seconds,
        [guard](const QVariant &v) {
            if (guard)
                guard->setAlpha(v.toReal());
        },
        [guard](bool) {
            // The cover is deleted once the fade ends. The guard covers a parent that destroyed it
            // first.
            if (guard)
                guard->deleteLater();
        },
        QEasingCurve::InOutQuad);
}

void naturalAnimateFrame(QWidget *view, const QRect &target, double seconds, double overreaction)
{
    if (!view || view->geometry() == target)
        return;
    // Example: from x 0 to 100 with overreaction 0.2, the first leg goes to 0 + 100 × 1.2 = 120 at
    // the current size. The second leg then settles on target, taking on its size as well.
    if (overreaction == 0) {
        Animations::animateFrame(view, target, seconds);
        return;
    }
    const QRect current = view->geometry();
    const QPoint distance = target.topLeft() - current.topLeft();
    const QRect overshoot(current.topLeft() + QPointF(distance * (overreaction + 1)).toPoint(), current.size());
    QPointer<QWidget> guard(view);
    Animations::animateFrame(view, overshoot, 0.7 * seconds, [guard, target, seconds](bool finished) {
        // The settling leg runs only if the overshoot finished and the view still exists.
        if (guard && finished)
            Animations::animateFrame(guard, target, 0.3 * seconds);
    });
}

void allowViewcontrollerToOverlapNavbar(QWidget *view)
{
    for (QWidget *w : allSubviews(view)) {
        // Matches a substring of the class name, so any class containing that fragment qualifies.
        if (!QString::fromLatin1(w->metaObject()->className()).contains(QLatin1String("TransitionView")))
            continue;
        w->raise();
        if (auto *asView = qobject_cast<View *>(w))
            asView->setClipsToBounds(false);
    }
}

QWidget *findFirstResponder(QWidget *view)
{
    Q_UNUSED(view)
    return nullptr;
}

void logSubviews(QWidget *view)
{
    if (!view)
        return;
    // Each view is printed before its children, which are indented one step further.
    qInfo().noquote() << describe(view);
    ++depth();
    for (QWidget *child : children(view))
        logSubviews(child);
    --depth();
}

void logSuperviews(QWidget *view)
{
    // Prints the view, then each ancestor one step further in. The second loop takes back exactly
    // as many steps, so the shared depth returns to its earlier value.
    for (QWidget *w = view; w; w = w->parentWidget()) {
        qInfo().noquote() << describe(w);
        ++depth();
    }
    for (QWidget *w = view; w; w = w->parentWidget())
        --depth();
}

void logGestureRecognisers(QWidget *view)
{
    if (!view)
        return;
    for (GestureRecognizer *g : view->findChildren<GestureRecognizer *>(Qt::FindDirectChildrenOnly))
        qInfo().noquote() << qsFormat("%@%@ on %@ state %@", indent(), g->metaObject()->className(),
                                      view->metaObject()->className(), int(g->state()));
}

void showGestureRecognisers(QWidget *view)
{
    if (!view)
        return;
    logGestureRecognisers(view);
    ++depth();
    // Recurses so every descendant's gesture recognisers are listed under their own indentation.
    for (QWidget *child : children(view))
        showGestureRecognisers(child);
    --depth();
}

void logTintHierarchy(QWidget *view)
{
    for (QWidget *w = view; w; w = w->parentWidget()) {
        const auto *asView = qobject_cast<View *>(w);
        qInfo().noquote() << qsFormat("%@%@ tint %@", indent(), w->metaObject()->className(),
                                      asView ? asView->tintColor().name() : QStringLiteral("none"));
        ++depth();
    }
    for (QWidget *w = view; w; w = w->parentWidget())
        --depth();
}

} // namespace UIViewQS
