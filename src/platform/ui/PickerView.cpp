/*
 * Lays out and drives the picker's wheels. reloadAllComponents asks the data source for the wheel
 * and row counts and stores them in rows_ and selected_, and componentRect, selectionRect and
 * rectForRow turn those into geometry around a band in the vertical middle. layoutRowViews asks
 * the delegate for views of the rows near each chosen one, reusing views that scrolled away, while
 * paintEvent draws the bands and the titles of rows that have no view. Mouse, wheel, key and typed
 * input all end in userSelect, which clamps the row, moves the wheel through selectRow and tells
 * the delegate only when the row changed.
 */
#include "platform/ui/PickerView.h"

#include "platform/Clock.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
// Pixels between neighbouring wheels; componentRect adds count - 1 of them.
constexpr int componentGap = 4;
constexpr int wheelStep = 120; // one notch of a mouse wheel
// Keys typed more than this far apart start a new type-ahead search instead of extending the typed
// prefix.
constexpr qint64 typingPauseMs = 1000;
} // namespace

PickerView::PickerView(QWidget *parent)
    : View(parent)
{
    // Takes the focus by Tab and by click, so the arrow keys and typing reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
}

PickerView::~PickerView() = default;

int PickerView::numberOfRowsInComponent(int component) const
{
    return component >= 0 && component < rows_.size() ? rows_[component] : 0;
}

int PickerView::selectedRowInComponent(int component) const
{
    // Covers both a missing component and an empty one, so selected_ is indexed only when the
    // component exists.
    if (numberOfRowsInComponent(component) == 0)
        return -1;
    return selected_[component];
}

void PickerView::selectRow(int row, int component, bool)
{
    if (component < 0 || component >= rows_.size() || rows_[component] == 0)
        return;
    // Clamps rather than rejects: row 99 in a 10-row wheel chooses row 9, and -3 chooses row 0.
    selected_[component] = qBound(0, row, rows_[component] - 1);
    layoutRowViews();
    update();
}

void PickerView::reloadAllComponents()
{
    // A negative component count from the data source counts as none.
    const int count = dataSource_ ? qMax(0, dataSource_->numberOfComponents(this)) : 0;
    // Every row view is deleted, so layoutRowViews asks the delegate for all of them afresh.
    for (auto &views : views_) {
        for (const auto &view : std::as_const(views))
            delete view.data();
    }
    views_ = QList<QHash<int, QPointer<QWidget>>>(count);
    // Each wheel keeps its previous row where it still fits: a wheel on row 7 that now has 5 rows
    // goes to row 4, and a new wheel starts at row 0.
    QList<int> oldSelected = selected_;
    rows_.clear();
    selected_.clear();
    for (int c = 0; c < count; ++c) {
        const int rows = qMax(0, dataSource_->numberOfRowsInComponent(this, c));
        rows_ << rows;
        selected_ << (rows == 0 ? 0 : qBound(0, oldSelected.value(c), rows - 1));
    }
    // Keeps the key-driven wheel in range; with no wheels it becomes 0.
    focused_ = qBound(0, focused_, qMax(0, count - 1));
    layoutRowViews();
    updateGeometry();
    update();
}

void PickerView::reloadComponent(int component)
{
    if (component < 0 || component >= rows_.size() || !dataSource_)
        return;
    for (const auto &view : std::as_const(views_[component]))
        delete view.data();
    views_[component].clear();
    // Only this wheel is recounted; the others keep their rows, views and selection.
    rows_[component] = qMax(0, dataSource_->numberOfRowsInComponent(this, component));
    selected_[component] = rows_[component] == 0 ? 0 : qBound(0, selected_[component], rows_[component] - 1);
    layoutRowViews();
    update();
}

int PickerView::rowHeight(int component) const
{
    // Without a delegate every row is 32 pixels; a height below 1 is raised to 1, so divisions by
    // the row height never divide by zero.
    const int height = delegate_ ? delegate_->rowHeightForComponent(const_cast<PickerView *>(this), component) : 32;
    return qMax(1, height);
}

QRect PickerView::componentRect(int component) const
{
    // Widths from the delegate are fixed, and a width of 0 (or no delegate) shares the space left
    // equally. Example: a picker 300 wide with widths 0, 100, 0 has gaps of 8 and a share of (300
    // - 100 - 8) / 2 = 96, so the total is 300 and wheel 1 starts at x = 96 + 4 = 100.
    const int count = int(rows_.size());
    if (component < 0 || component >= count)
        return {};
    QList<int> widths;
    int fixed = 0;
    int flexible = 0;
    for (int c = 0; c < count; ++c) {
        const int w = delegate_ ? qMax(0, delegate_->widthForComponent(const_cast<PickerView *>(this), c)) : 0;
        widths << w;
        fixed += w;
        flexible += w == 0 ? 1 : 0;
    }
    const int gaps = componentGap * (count - 1);
    if (flexible > 0) {
        // The share never goes below 0, so wide fixed wheels push the centred group past the edges
        // (x may go negative) instead of giving flexible wheels negative widths.
        const int share = qMax(0, (width() - fixed - gaps) / flexible);
        for (int &w : widths)
            w = w == 0 ? share : w;
    }
    int total = gaps;
    for (int w : widths)
        total += w;
    int x = (width() - total) / 2;
    for (int c = 0; c < component; ++c)
        x += widths[c] + componentGap;
    return {x, 0, widths[component], height()};
}

QSize PickerView::rowSizeForComponent(int component) const
{
    return {componentRect(component).width(), rowHeight(component)};
}

QRect PickerView::rectForRow(int row, int component) const
{
    // Rows stack above and below the band one row height apart: with the band at y 92, rows 32
    // high and row 5 chosen, row 3 lies at y 28 and row 8 at y 188.
    const QRect band = selectionRect(component);
    return band.translated(0, (row - selected_.value(component)) * band.height());
}

QWidget *PickerView::viewForRow(int row, int component) const
{
    if (component < 0 || component >= views_.size())
        return nullptr;
    return views_[component].value(row).data();
}

int PickerView::componentAt(int x) const
{
    // Returns the first wheel whose column contains x, or -1 in a gap or beside the wheels.
    for (int c = 0; c < rows_.size(); ++c) {
        const QRect r = componentRect(c);
        if (x >= r.left() && x <= r.right())
            return c;
    }
    return -1;
}

void PickerView::layoutRowViews()
{
    // Without a delegate the rows are only drawn as titles and no views are made.
    if (!delegate_)
        return;
    for (int c = 0; c < rows_.size(); ++c) {
        QHash<int, QPointer<QWidget>> old = std::move(views_[c]);
        views_[c].clear();
        QList<QPointer<QWidget>> spare;
        const int h = rowHeight(c);
        // Keeps views for the rows that can show plus one more on each side: a picker 216 high
        // with rows 32 high gives 216 / 2 / 32 = 3, so rows selected - 4 to selected + 4.
        const int first = qMax(0, selected_[c] - (height() / 2 / h) - 1);
        const int last = qMin(rows_[c] - 1, selected_[c] + (height() / 2 / h) + 1);
        // Views of rows still on screen keep their row; the others are offered for reuse.
        for (auto it = old.begin(); it != old.end(); ++it) {
            if (it.key() < first || it.key() > last)
                spare << it.value();
        }
        for (int row = first; row <= last; ++row) {
            // A row keeps its own view when it had one, otherwise it takes a spare, and the
            // delegate may reuse or replace what it is given.
            QPointer<QWidget> reusing = old.value(row);
            if (!reusing && !spare.isEmpty())
                reusing = spare.takeLast();
            QWidget *view = delegate_->viewForRow(this, row, c, reusing.data());
            // A view the delegate turned down goes back among the spares.
            if (reusing && view != reusing)
                spare << reusing;
            if (!view)
                continue;
            if (view->parentWidget() != this)
                view->setParent(this);
            // Row views let the mouse through, so clicks and the wheel reach the picker itself.
            view->setAttribute(Qt::WA_TransparentForMouseEvents);
            view->setGeometry(rectForRow(row, c));
            view->show();
            views_[c].insert(row, view);
        }
        // A spare is deleted only when no kept row holds it, which is possible when the delegate
        // returns the same view for two rows.
        for (const auto &view : std::as_const(spare)) {
            bool shown = false;
            for (const auto &kept : std::as_const(views_[c]))
                shown = shown || kept == view;
            if (!shown)
                delete view.data();
        }
    }
}

void PickerView::userSelect(int row, int component)
{
    if (component < 0 || component >= rows_.size() || rows_[component] == 0)
        return;
    row = qBound(0, row, rows_[component] - 1);
    // Choosing the row that is already chosen is not reported to the delegate.
    if (row == selected_[component])
        return;
    selectRow(row, component);
    if (delegate_)
        delegate_->didSelectRow(this, row, component);
}

QRect PickerView::selectionRect(int component) const
{
    const QRect column = componentRect(component);
    if (column.isNull())
        return {};
    const int h = rowHeight(component);
    // The band is one row high and centred vertically: its top is height / 2 - h / 2, which is 92
    // for a picker 216 high with 32-pixel rows.
    return {column.x(), height() / 2 - h / 2, column.width(), h};
}

QSize PickerView::intrinsicContentSize() const
{
    return {-1, 216};
}

void PickerView::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int c = 0; c < rows_.size(); ++c) {
        const QRect column = componentRect(c);
        const QRect band = selectionRect(c);
        // The chosen row's band: a wash of the tint between two lines of it, which read on a dark
        // picker and a light one alike.
        QColor mark = tintColor();
        mark.setAlphaF(0.25);
        painter.fillRect(band, mark);
        painter.setPen(QPen(tintColor(), 1));
        painter.drawLine(band.topLeft(), band.topRight());
        painter.drawLine(band.bottomLeft(), band.bottomRight());
        // Which wheel the keys turn, while the keyboard has the picker: a light frame with a dark
        // line inside, as the focus ring is drawn.
        if (focusMark_.isShown() && c == focused_ && rows_.size() > 1) {
            painter.setPen(QPen(Qt::white, 2));
            painter.drawRoundedRect(QRectF(band).adjusted(1, 1, -1, -1), 3, 3);
            painter.setPen(QPen(QColor(20, 20, 20), 1));
            painter.drawRoundedRect(QRectF(band).adjusted(2.5, 2.5, -2.5, -2.5), 2, 2);
        }
        if (!delegate_)
            continue;
        painter.save();
        // Clipped to the wheel, so long titles do not spill into the next wheel.
        painter.setClipRect(column);
        for (int row = 0; row < rows_[c]; ++row) {
            const QRect r = rectForRow(row, c);
            // Skips rows off the picker and rows that have a delegate view, so a row is never both
            // drawn and shown as a view.
            if (!r.intersects(rect()) || viewForRow(row, c))
                continue;
            const QString title = delegate_->titleForRow(this, row, c);
            if (title.isEmpty())
                continue;
            // Rows fade as they turn away from the chosen one, as on a wheel.
            const int distance = qAbs(row - selected_[c]);
            QColor colour = palette().color(QPalette::WindowText);
            // Distance 1 gives alpha 0.55, distance 2 gives 0.4, and distance 3 or more gives
            // 0.25.
            colour.setAlphaF(distance == 0 ? 1.0 : qMax(0.25, 0.7 - 0.15 * distance));
            painter.setPen(colour);
            painter.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignCenter, title);
        }
        painter.restore();
    }
}

void PickerView::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    layoutRowViews();
    focusMark_.widgetResized();
}

void PickerView::focusInEvent(QFocusEvent *event)
{
    View::focusInEvent(event);
    // The focus reason goes to the focus mark, which decides whether the ring shows; the repaint
    // draws or clears it.
    focusMark_.focusChanged(true, event->reason());
    update();
}

void PickerView::focusOutEvent(QFocusEvent *event)
{
    View::focusOutEvent(event);
    focusMark_.focusChanged(false, event->reason());
    update();
}

void PickerView::wheelEvent(QWheelEvent *event)
{
    // Outside any wheel the event is ignored, so it passes on to the parent.
    const int component = componentAt(qRound(event->position().x()));
    if (component < 0) {
        event->ignore();
        return;
    }
    focused_ = component;
    // Deltas add up across events so small touchpad steps still turn the wheel: 40 + 40 + 50 gives
    // one row with 10 left over, and division toward zero keeps the remainder's sign when turning
    // back.
    wheelRemainder_ += event->angleDelta().y();
    const int steps = wheelRemainder_ / wheelStep;
    wheelRemainder_ -= steps * wheelStep;
    // Turning the wheel away from you brings the earlier rows up, as a wheel would.
    if (steps != 0)
        userSelect(selected_[component] - steps, component);
    event->accept();
}

void PickerView::keyPressEvent(QKeyEvent *event)
{
    // With no wheels, the keys go on unhandled.
    if (rows_.isEmpty()) {
        View::keyPressEvent(event);
        return;
    }
    const int c = focused_;
    switch (event->key()) {
    case Qt::Key_Up:
        userSelect(selected_[c] - 1, c);
        break;
    case Qt::Key_Down:
        userSelect(selected_[c] + 1, c);
        break;
    case Qt::Key_PageUp:
        // A page is as many rows as fit in the picker, at least 1: 216 / 32 = 6 rows.
        userSelect(selected_[c] - qMax(1, height() / rowHeight(c)), c);
        break;
    case Qt::Key_PageDown:
        userSelect(selected_[c] + qMax(1, height() / rowHeight(c)), c);
        break;
    case Qt::Key_Home:
        userSelect(0, c);
        break;
    case Qt::Key_End:
        userSelect(rows_[c] - 1, c);
        break;
    case Qt::Key_Left:
        // Left and Right only move the keys between wheels, stopping at the ends; no row changes.
        focused_ = qMax(0, c - 1);
        update();
        break;
    case Qt::Key_Right:
        focused_ = qMin(int(rows_.size()) - 1, c + 1);
        update();
        break;
    default:
        // Printable text starts or extends a type-ahead search; any other key goes on unhandled
        // and is not accepted.
        if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
            typeAhead(event->text());
            break;
        }
        View::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PickerView::typeAhead(const QString &text)
{
    const qint64 now = Clock::current().monotonicMs();
    // A pause longer than typingPauseMs since the last key clears the typed prefix.
    if (now - typedAtMs_ > typingPauseMs)
        typed_.clear();
    typedAtMs_ = now;
    typed_ += text;
    // Without a delegate there are no titles to match, though the typed text is still recorded.
    if (!delegate_)
        return;
    const int c = focused_;
    // The first row from the chosen one on (wrapping round) whose title starts with the typed text.
    for (int i = 0; i < rows_[c]; ++i) {
        // The search starts at the chosen row itself, so a longer prefix that still matches keeps
        // the row: with Apple, Apricot and Banana and Apple chosen, typing a then p stays on
        // Apple, and a further r moves to Apricot.
        const int row = (selected_[c] + i) % rows_[c];
        if (delegate_->titleForRow(this, row, c).startsWith(typed_, Qt::CaseInsensitive)) {
            userSelect(row, c);
            return;
        }
    }
}

void PickerView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int c = componentAt(pos.x());
    // A click beside the wheels or on an empty wheel goes on unhandled.
    if (c < 0 || rows_[c] == 0) {
        View::mousePressEvent(event);
        return;
    }
    focused_ = c;
    setFocus(Qt::MouseFocusReason);
    const int h = rowHeight(c);
    const int offset = pos.y() - (height() / 2 - h / 2);
    // Rounds down for clicks above the band so that each row-high strip maps to one row: with the
    // band top at 92 and rows 32 high, y 91 and y 60 give -1, y 59 gives -2, and y 124 gives +1.
    const int delta = offset >= 0 ? offset / h : -((-offset + h - 1) / h);
    userSelect(selected_[c] + delta, c);
    update();
    event->accept();
}
