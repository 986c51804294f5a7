/*
 * Switches two child views between a vertical stack and a side-by-side row, depending on the
 * height the container gets. The container puts two height constraints on its parent and records
 * the heights it asked for. It rebuilds them on reparenting, on a setter, or when a child's wish
 * drifts from those records. Each resize picks the mode through shouldSqueeze, and a mode change
 * rebuilds the inner constraints in updateConstraints.
 */
#include "foundation/QSSqueezeSideways.h"

#include "foundation/UIViewQS.h"
#include "platform/DeviceProfile.h"
#include "platform/ui/UiDevice.h"
#include "platform/ui/VisualFormat.h"

#include <QEvent>
#include <QResizeEvent>

namespace {

double intrinsicHeight(const QWidget *view)
{
    // A widget without a valid hint reports a negative height, which is taken here as 0.
    return view ? qMax(0, view->sizeHint().height()) : 0;
}

} // namespace

QSSqueezeSideways::QSSqueezeSideways(QWidget *parent)
    : View(parent)
{
    setClipsToBounds(true);
    // It gives way under any pressure (compression resistance 1) but does not grow past its wish
    // (hugging 750).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Without a parent there is nothing to constrain yet; the ParentChange branch in event() adds
    // the constraints later.
    if (parent)
        addHeightConstraints();
}

void QSSqueezeSideways::setTopView(QWidget *view)
{
    topView_ = view;
    heightsChanged();
}

void QSSqueezeSideways::setBottomView(QWidget *view)
{
    bottomView_ = view;
    heightsChanged();
}

void QSSqueezeSideways::setMargin(double margin)
{
    margin_ = margin;
    heightsChanged();
}

void QSSqueezeSideways::heightsChanged()
{
    // A parent already asked for the old heights is asked again.
    if (!heightConstraints_.isEmpty()) {
        LayoutConstraint::removeAll(heightConstraints_);
        heightConstraints_.clear();
        addHeightConstraints();
    }
    updateGeometry();
}

void QSSqueezeSideways::setAlwaysSqueezeForIphonePortrait(bool value)
{
    portraitStacks_ = value;
}

double QSSqueezeSideways::minHeight() const
{
    return intrinsicHeight(topView_);
}

double QSSqueezeSideways::idealHeight() const
{
    return intrinsicHeight(topView_) + margin_ + intrinsicHeight(bottomView_);
}

QSize QSSqueezeSideways::intrinsicContentSize() const
{
    const QSize top = topView_ ? topView_->sizeHint().expandedTo(QSize(0, 0)) : QSize(0, 0);
    const QSize bottom = bottomView_ ? bottomView_->sizeHint().expandedTo(QSize(0, 0)) : QSize(0, 0);
    // With a 100 x 40 top view, an 80 x 30 bottom view and margin 8, side by side gives 188 x 40
    // and stacked gives 100 x 78.
    if (squeezed_)
        return QSize(top.width() + qRound(margin_) + bottom.width(), qMax(top.height(), bottom.height()));
    return QSize(qMax(top.width(), bottom.width()), qRound(idealHeight()));
}

QSize QSSqueezeSideways::compressedFittingSize() const
{
    // Uses the top view's current height, not its size hint.
    return QSize(0, topView_ ? topView_->height() : 0);
}

bool QSSqueezeSideways::shouldSqueeze(double height) const
{
    if (portraitStacks_ && !UiDevice::isPad() && !UiDevice::isLandscape())
        return false; // a phone in portrait: compact width, regular height
    // With heights 40 and 30 and margin 8 the ideal is 78: a height of 60 squeezes, and 78 or more
    // stacks.
    return height < idealHeight();
}

void QSSqueezeSideways::heightChanged(double height)
{
    const bool squeeze = shouldSqueeze(height);
    // A resize that keeps the mode leaves the inner constraints alone, so they are rebuilt only
    // when the mode flips.
    if (squeeze == squeezed_)
        return;
    squeezed_ = squeeze;
    updateConstraints();
}

void QSSqueezeSideways::addViewsIfNeeded()
{
    // A container that already has any direct child widget adopts neither view.
    if (!findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
        return;
    for (QWidget *view : {topView_.data(), bottomView_.data()}) {
        if (view) {
            view->setParent(this);
            view->show();
        }
    }
}

void QSSqueezeSideways::addHeightConstraints()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    // Recorded so that event() can tell when the children's wishes have moved away from what the
    // parent was asked for.
    heightConstraintsMin_ = minHeight();
    heightConstraintsIdeal_ = idealHeight();
    const QVariantMap metrics{{QStringLiteral("ideal"), idealHeight()},
                              {QStringLiteral("min"), minHeight()},
                              {QStringLiteral("minPriority"), expansionPriority_},
                              {QStringLiteral("lowPriority"), LayoutConstraint::defaultLow},
                              {QStringLiteral("highPriority"), LayoutConstraint::defaultHigh}};
    const QMap<QString, QWidget *> views{{QStringLiteral("selfView"), this}};
    // The minimum holds at high priority; the ideal holds at expansionPriority (10 unless set), so
    // the parent gives it up first and can make the container short enough to squeeze.
    heightConstraints_ += UIViewQS::addConstraintsWithVisualFormat(parent, QStringLiteral("V:[selfView(>=min@highPriority)]"),
                                                                  0, metrics, views);
    heightConstraints_ += UIViewQS::addConstraintsWithVisualFormat(parent, QStringLiteral("V:[selfView(ideal@minPriority)]"),
                                                                  0, metrics, views);
}

bool QSSqueezeSideways::event(QEvent *event)
{
    // Qt tells a widget only once it has moved: the height constraints leave their former
    // container (they know it) and go to the new parent then.
    if (event->type() == QEvent::ParentChange) {
        addViewsIfNeeded();
        LayoutConstraint::removeAll(heightConstraints_);
        heightConstraints_.clear();
        addHeightConstraints();
        updateConstraints();
    }
    // A view's wish changed (a label got its text): the parent is asked for the new heights, and
    // the mode follows them.
    if (event->type() == QEvent::LayoutRequest && !heightConstraints_.isEmpty()
        && (heightConstraintsMin_ != minHeight() || heightConstraintsIdeal_ != idealHeight())) {
        heightsChanged();
        // The current height is checked against the new ideal, so a grown child can flip the mode
        // without any resize.
        heightChanged(height());
    }
    return View::event(event);
}

void QSSqueezeSideways::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    // The base handler runs first, then the mode follows the new height.
    heightChanged(event->size().height());
}

void QSSqueezeSideways::updateConstraints()
{
    LayoutConstraint::removeAll(ownConstraints_);
    ownConstraints_.clear();
    if (!topView_ || !bottomView_)
        return;
    const QVariantMap metrics{{QStringLiteral("margin"), margin_}};
    const QMap<QString, QWidget *> views{{QStringLiteral("_topView"), topView_.data()},
                                         {QStringLiteral("_bottomView"), bottomView_.data()}};
    if (squeezed_) {
        // Side by side, the views run edge to edge horizontally with the margin between them, and
        // each is centred vertically.
        ownConstraints_ += UIViewQS::addConstraintsWithVisualFormat(
            this, QStringLiteral("H:|[_topView]-(margin)-[_bottomView]|"), 0, metrics, views);
        for (QWidget *view : {topView_.data(), bottomView_.data()}) {
            auto centre = LayoutConstraint::centre(view, Qt::Vertical);
            centre->install(this);
            ownConstraints_.append(centre);
        }
    } else {
        LayoutConstraintList vertical;
        VisualFormat::parse(QStringLiteral("V:|[_topView]-(margin)-[_bottomView]|"), metrics, views, vertical);
        for (const auto &c : vertical) {
            // In the stack, the vertical chain runs at priority 50, so it gives way to stronger
            // constraints when the container is not exactly the ideal height; each view spans the
            // full width.
            c->setPriority(50);
            c->install(this);
        }
        ownConstraints_ += vertical;
        ownConstraints_ += UIViewQS::addConstraintsWithVisualFormat(this, QStringLiteral("H:|[_topView]|"), 0,
                                                                    metrics, views);
        ownConstraints_ += UIViewQS::addConstraintsWithVisualFormat(this, QStringLiteral("H:|[_bottomView]|"), 0,
                                                                    metrics, views);
    }
    updateGeometry();
}
