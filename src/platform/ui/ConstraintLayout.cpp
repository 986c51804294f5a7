/*
 * Lays out a widget from the constraints attached to it rather than from layout items. setGeometry
 * walks the widget's constraints in order, computing per-axis spans for chain and centring
 * constraints into two hashes. It then applies each view's spans to its geometry, leaving an axis
 * with no span unchanged. sizeHint and minimumSize use extent(), which takes for each axis the
 * longest chain's sum of gaps and sizes.
 */
#include "platform/ui/ConstraintLayout.h"

#include "platform/ui/LayoutConstraint.h"

#include <QHash>
#include <QWidget>
#include <cmath>

namespace {

using Axis = Qt::Orientation;

int along(const QSize &s, Axis axis)
{
    return axis == Qt::Horizontal ? s.width() : s.height();
}

// Falls back on the current size when the hint is negative, then clamps. Example: hint width -1,
// current 80, limits 0 to 50 gives 50.
int preferredLength(const QWidget *w, Axis axis)
{
    const int hint = along(w->sizeHint(), axis);
    const int length = hint >= 0 ? hint : along(w->size(), axis);
    return qBound(along(w->minimumSize(), axis), length, along(w->maximumSize(), axis));
}

bool mayGrow(const QWidget *w, Axis axis)
{
    const QSizePolicy p = w->sizePolicy();
    const auto policy = axis == Qt::Horizontal ? p.horizontalPolicy() : p.verticalPolicy();
    // A view grows only when its policy allows it and its maximum leaves room above its preferred
    // length.
    return (policy & QSizePolicy::GrowFlag) && along(w->maximumSize(), axis) > preferredLength(w, axis);
}

bool mayShrink(const QWidget *w, Axis axis)
{
    const QSizePolicy p = w->sizePolicy();
    const auto policy = axis == Qt::Horizontal ? p.horizontalPolicy() : p.verticalPolicy();
    return (policy & QSizePolicy::ShrinkFlag) && along(w->minimumSize(), axis) < preferredLength(w, axis);
}

struct Span
{
    int start = 0;
    int length = 0;
};

// Places one chain in a length; fills spans of its views.
void placeChain(const LayoutConstraint &chain, int origin, int length, QHash<QWidget *, Span> &spans)
{
    const Axis axis = chain.axis();
    QList<QWidget *> views;
    QList<int> sizes;
    QList<int> gaps;
    for (const auto &e : chain.elements()) {
        // Elements whose view is gone are skipped, and the gaps list stays aligned with the views
        // list.
        if (!e.view)
            continue;
        views.append(e.view);
        sizes.append(preferredLength(e.view, axis));
        gaps.append(qRound(e.gapBefore));
    }
    if (views.isEmpty())
        return;
    const int leading = chain.pinnedLeading() ? qRound(chain.leadingGap()) : 0;
    const int trailing = chain.pinnedTrailing() ? qRound(chain.trailingGap()) : 0;
    // The first element's gap is the leading one; the gaps list holds the ones between views.
    int gapTotal = leading + trailing;
    for (int i = 1; i < gaps.size(); ++i)
        gapTotal += gaps.at(i);

    // Only a chain pinned to both edges at defaultLow or above stretches its views; any other
    // chain keeps preferred sizes.
    const bool fills = chain.pinnedLeading() && chain.pinnedTrailing()
                       && chain.priority() >= LayoutConstraint::defaultLow;
    if (fills) {
        int delta = length - gapTotal;
        for (int s : sizes)
            delta -= s;
        // Share the difference among the views that may take it, a round at a time, so that a view
        // stopped by its limit leaves its part to the others.
        for (int round = 0; delta != 0 && round < 8; ++round) {
            QList<int> able;
            for (int i = 0; i < views.size(); ++i) {
                const QWidget *w = views.at(i);
                if (delta > 0 ? (mayGrow(w, axis) && sizes.at(i) < along(w->maximumSize(), axis))
                              : (mayShrink(w, axis) && sizes.at(i) > along(w->minimumSize(), axis)))
                    able.append(i);
            }
            if (able.isEmpty())
                break;
            // Example: a difference of 7 among three views gives share 2 and remainder 1, so the
            // views take 3, 2 and 2. A difference of -7 gives -3, -2 and -2. Only what a view
            // actually took after clamping comes off delta, so the next round hands the rest to
            // the others.
            const int share = delta / int(able.size());
            int remainder = delta - share * int(able.size());
            for (int i : able) {
                const QWidget *w = views.at(i);
                int want = sizes.at(i) + share + (remainder != 0 ? (remainder > 0 ? 1 : -1) : 0);
                if (remainder != 0)
                    remainder += remainder > 0 ? -1 : 1;
                want = qBound(along(w->minimumSize(), axis), want, along(w->maximumSize(), axis));
                delta -= want - sizes.at(i);
                sizes[i] = want;
            }
        }
    }
    // Pinned leading starts after the leading gap; an unpinned chain starts where its first view
    // already sits; a chain pinned only at the trailing edge starts at end minus its total.
    int position;
    if (chain.pinnedLeading() || !chain.pinnedTrailing()) {
        position = chain.pinnedLeading() ? origin + leading
                                         : (axis == Qt::Horizontal ? views.first()->x() : views.first()->y());
    } else {
        // Example: length 300, trailing 10, views 100 and 60 with gap 20 give total 190, so the
        // chain starts at 110 and ends at 290.
        int total = gapTotal - leading;
        for (int s : sizes)
            total += s;
        position = origin + length - total;
    }
    for (int i = 0; i < views.size(); ++i) {
        if (i > 0)
            position += gaps.at(i);
        // A later constraint naming the same view on this axis replaces this span.
        spans.insert(views.at(i), Span{position, sizes.at(i)});
        position += sizes.at(i);
    }
}

} // namespace

ConstraintLayout::ConstraintLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ConstraintLayout *ConstraintLayout::of(QWidget *container)
{
    if (!container)
        return nullptr;
    // qobject_cast yields null when the container already holds a layout of another kind.
    if (QLayout *existing = container->layout())
        return qobject_cast<ConstraintLayout *>(existing);
    return new ConstraintLayout(container);
}

// The layout tracks no items, so itemAt, takeAt and count report none; deleting the wrapper item
// leaves its widget alive.
void ConstraintLayout::addItem(QLayoutItem *item)
{
    // Views are placed by constraints, not by items.
    delete item;
}

QLayoutItem *ConstraintLayout::itemAt(int) const
{
    return nullptr;
}

QLayoutItem *ConstraintLayout::takeAt(int)
{
    return nullptr;
}

int ConstraintLayout::count() const
{
    return 0;
}

// Sums each chain's pinned edge gaps, the gaps between its views and their minimum or preferred
// lengths; centring constraints add nothing.
QSize ConstraintLayout::extent(bool minimum) const
{
    QSize result(0, 0);
    for (const auto &c : LayoutConstraint::constraintsOf(parentWidget())) {
        if (c->kind() != LayoutConstraint::Kind::Chain)
            continue;
        const Axis axis = c->axis();
        int total = (c->pinnedLeading() ? qRound(c->leadingGap()) : 0) + (c->pinnedTrailing() ? qRound(c->trailingGap()) : 0);
        bool first = true;
        for (const auto &e : c->elements()) {
            if (!e.view)
                continue;
            if (!first)
                total += qRound(e.gapBefore);
            first = false;
            total += minimum ? along(e.view->minimumSize(), axis) : preferredLength(e.view, axis);
        }
        if (axis == Qt::Horizontal)
            result.setWidth(qMax(result.width(), total));
        else
            result.setHeight(qMax(result.height(), total));
    }
    return result;
}

QSize ConstraintLayout::sizeHint() const
{
    return extent(false);
}

QSize ConstraintLayout::minimumSize() const
{
    return extent(true);
}

void ConstraintLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    QHash<QWidget *, Span> horizontal, vertical;
    const LayoutConstraintList constraints = LayoutConstraint::constraintsOf(parentWidget());
    for (const auto &c : constraints) {
        auto &spans = c->axis() == Qt::Horizontal ? horizontal : vertical;
        const int origin = c->axis() == Qt::Horizontal ? rect.x() : rect.y();
        const int length = c->axis() == Qt::Horizontal ? rect.width() : rect.height();
        if (c->kind() == LayoutConstraint::Kind::Chain) {
            placeChain(*c, origin, length, spans);
        } else if (c->kind() == LayoutConstraint::Kind::Centre && c->firstView()) {
            QWidget *w = c->firstView();
            // A view a chain already sized on this axis keeps that size.
            const int size = spans.contains(w) ? spans.value(w).length : preferredLength(w, c->axis());
            spans.insert(w, Span{origin + (length - size) / 2, size});
        }
    }
    QSet<QWidget *> views;
    for (auto it = horizontal.cbegin(); it != horizontal.cend(); ++it)
        views.insert(it.key());
    for (auto it = vertical.cbegin(); it != vertical.cend(); ++it)
        views.insert(it.key());
    for (QWidget *w : views) {
        // Starts from the current geometry so that an axis without a span keeps its position and
        // length.
        QRect g = w->geometry();
        if (horizontal.contains(w)) {
            g.moveLeft(horizontal.value(w).start);
            g.setWidth(horizontal.value(w).length);
        }
        if (vertical.contains(w)) {
            g.moveTop(vertical.value(w).start);
            g.setHeight(vertical.value(w).length);
        }
        w->setGeometry(g);
    }
}
