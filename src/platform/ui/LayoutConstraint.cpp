/*
 * Keeps each container's installed constraints in a process-wide table, and applies size
 * constraints directly to a view's minimum, maximum and preferred sizes. install() adds a
 * constraint to its container's list; for a size constraint it records the view's base sizes once
 * and works the sizes out again. Chain and centre constraints are only listed, and the container's
 * layout is invalidated so it runs again. remove() takes the constraint out, works out the sizes
 * from the constraints that are left, and lays out again. Both tables drop a widget's entry when
 * the widget is destroyed.
 */
#include "platform/ui/LayoutConstraint.h"

#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/View.h"

#include <QHash>

namespace {

// Never destroyed: screens kept in process-wide singletons lose their widgets after the static
// tables would have gone at exit, and each widget's end reaches the table.
QHash<const QWidget *, LayoutConstraintList> &registry()
{
    static auto *table = new QHash<const QWidget *, LayoutConstraintList>;
    return *table;
}

void relayout(QWidget *container)
{
    if (!container)
        return;
    // Invalidating the layout and the size hint makes the container and its parent layouts run
    // again with the new constraints.
    if (QLayout *layout = container->layout())
        layout->invalidate();
    container->updateGeometry();
}

} // namespace

std::shared_ptr<LayoutConstraint> LayoutConstraint::size(QWidget *view, Qt::Orientation axis, Relation relation,
                                                         double constant, double priority)
{
    // The constructor is private and the object is owned by a shared_ptr from the start, because
    // install() calls shared_from_this().
    std::shared_ptr<LayoutConstraint> c(new LayoutConstraint);
    c->kind_ = Kind::Size;
    c->axis_ = axis;
    c->relation_ = relation;
    c->constant_ = constant;
    c->priority_ = priority;
    // A size constraint keeps its single view as its first element; the gap is unused.
    c->elements_.append(Element{view, 0});
    return c;
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::chain(Qt::Orientation axis, const QList<Element> &elements,
                                                          double leadingGap, double trailingGap, double priority)
{
    std::shared_ptr<LayoutConstraint> c(new LayoutConstraint);
    c->kind_ = Kind::Chain;
    c->axis_ = axis;
    c->elements_ = elements;
    c->leadingGap_ = leadingGap;
    c->trailingGap_ = trailingGap;
    c->priority_ = priority;
    return c;
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::centre(QWidget *view, Qt::Orientation axis, double priority)
{
    std::shared_ptr<LayoutConstraint> c(new LayoutConstraint);
    c->kind_ = Kind::Centre;
    c->axis_ = axis;
    c->priority_ = priority;
    c->elements_.append(Element{view, 0});
    return c;
}

QWidget *LayoutConstraint::firstView() const
{
    return elements_.isEmpty() ? nullptr : elements_.first().view.data();
}

bool LayoutConstraint::install(QWidget *container)
{
    if (!container)
        return false;
    // Installing in the same container again changes nothing, so a list never holds the same
    // constraint twice.
    if (container_ == container)
        return true;
    // A constraint lives in one container at a time.
    remove();
    // This check runs after the old container is left and before container_ is set, so a failed
    // install leaves the constraint inactive and unlisted.
    if (kind_ != Kind::Size && !ConstraintLayout::of(container))
        return false;
    container_ = container;
    LayoutConstraintList &list = registry()[container];
    // Connected when the container's list starts out empty, so the table forgets the container
    // once it is destroyed. The pointer is used only as a key.
    if (list.isEmpty()) {
        QObject::connect(container, &QObject::destroyed, [container] { registry().remove(container); });
    }
    // The registry's shared_ptr keeps the constraint alive while it is installed, even if the
    // caller drops its own pointer.
    list.append(shared_from_this());
    if (kind_ == Kind::Size)
        applySize();
    relayout(container);
    return true;
}

void LayoutConstraint::remove()
{
    if (!container_)
        return;
    QWidget *container = container_;
    // Cleared before sizes are worked out again, so this constraint counts as inactive and
    // recompute() drops it.
    container_ = nullptr;
    auto it = registry().find(container);
    if (it != registry().end()) {
        // Matched by address. The registry entry stays, possibly empty, until the container is
        // destroyed.
        it->removeIf([this](const std::shared_ptr<LayoutConstraint> &c) { return c.get() == this; });
    }
    if (kind_ == Kind::Size)
        undoSize();
    relayout(container);
}

LayoutConstraintList LayoutConstraint::constraintsOf(const QWidget *container)
{
    // Returns a copy, empty for a container with no constraints, so callers can remove constraints
    // while walking the result.
    return registry().value(container);
}

void LayoutConstraint::removeAll(const LayoutConstraintList &constraints)
{
    for (const auto &c : constraints) {
        if (c)
            c->remove();
    }
}

namespace {

// What a view's sizes were before size constraints first touched them, and the constraints on it.
struct SizeState
{
    QSize baseMin;
    QSize baseMax;
    QSize basePreferred;
    QList<std::weak_ptr<LayoutConstraint>> constraints;
};

// Never destroyed, like the constraint registry.
QHash<const QWidget *, SizeState> &sizeStates()
{
    static auto *table = new QHash<const QWidget *, SizeState>;
    return *table;
}

QSize preferredOf(QWidget *view)
{
    auto *asView = qobject_cast<View *>(view);
    // Plain widgets have no preferred size to record; it is kept as -1 by -1.
    return asView ? QSize(asView->preferredSize(Qt::Horizontal), asView->preferredSize(Qt::Vertical)) : QSize(-1, -1);
}

// Sets the view's sizes from its base and every size constraint still on it, in the order added.
void recompute(QWidget *view)
{
    auto it = sizeStates().find(view);
    if (it == sizeStates().end())
        return;
    SizeState &state = *it;
    // Expired or removed constraints are dropped first, so each pass sees only the active ones.
    state.constraints.removeIf([](const std::weak_ptr<LayoutConstraint> &w) {
        const auto c = w.lock();
        return !c || !c->isActive();
    });
    QSize min = state.baseMin, max = state.baseMax, preferred = state.basePreferred;
    // Later constraints overwrite earlier ones on the same size and axis: a width >= 100 added
    // after a width >= 50 leaves a minimum width of 100.
    for (const auto &weak : std::as_const(state.constraints)) {
        const auto c = weak.lock();
        // The constant is rounded and never negative: 12.6 becomes 13, and -4 becomes 0.
        const int value = qMax(0, qRound(c->constant()));
        auto set = [&](QSize &size) { c->axis() == Qt::Horizontal ? size.setWidth(value) : size.setHeight(value); };
        switch (c->relation()) {
        case LayoutConstraint::Relation::GreaterOrEqual:
            set(min);
            break;
        case LayoutConstraint::Relation::LessOrEqual:
            set(max);
            break;
        case LayoutConstraint::Relation::Equal:
            // At priority 750 or above, an equality fixes the length by setting both the minimum
            // and the maximum.
            if (c->priority() >= LayoutConstraint::defaultHigh) {
                set(min);
                set(max);
            } else {
                // A weak wish: the view prefers this length but may be made shorter or longer.
                set(preferred);
            }
            break;
        }
    }
    // Every pass starts from the recorded base, so removing a constraint restores what it had
    // changed.
    view->setMinimumSize(min);
    view->setMaximumSize(max);
    if (auto *asView = qobject_cast<View *>(view)) {
        asView->setPreferredSize(Qt::Horizontal, preferred.width());
        asView->setPreferredSize(Qt::Vertical, preferred.height());
    }
    // With no constraints left the base is forgotten; the next size constraint records the view's
    // sizes afresh.
    if (state.constraints.isEmpty())
        sizeStates().erase(it);
}

} // namespace

void LayoutConstraint::applySize()
{
    QWidget *view = firstView();
    if (!view)
        return;
    // Base sizes are recorded only at the first size constraint, before any constraint has changed
    // them.
    if (!sizeStates().contains(view)) {
        sizeStates().insert(view, SizeState{view->minimumSize(), view->maximumSize(), preferredOf(view), {}});
        // Drops the state when the view goes, so a later widget at the same address starts fresh.
        QObject::connect(view, &QObject::destroyed, [view] { sizeStates().remove(view); });
    }
    // Held weakly, so the size state never keeps a constraint alive.
    sizeStates()[view].constraints.append(weak_from_this());
    recompute(view);
}

void LayoutConstraint::undoSize()
{
    // remove() has already cleared container_, so recompute() drops this constraint and rebuilds
    // the sizes from the rest.
    if (QWidget *view = firstView())
        recompute(view);
}
