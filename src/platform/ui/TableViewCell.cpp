/*
 * Builds one table row out of child widgets and lays them out. The constructor creates, bottom to
 * top, the highlight ground, the content view (with an image and two labels), the standard
 * accessory, the gutter delete control, the red confirmation button, the reorder grip and the
 * separator. It then styles the labels by Style. Setters store a flag and pass it to
 * updateHighlightLook, updateEditingLook or updateAccessory; the last two end in layoutSubviews,
 * which picks the right edge and passes the text area to layoutStyle. Left-button presses, drags
 * and releases go to the owning TableView, which decides what they mean.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCellAccessory.h"
#include "platform/ui/TableViewCellEditingControl.h"
#include "platform/ui/TableViewCellReorderControl.h"
#include "platform/ui/TextContrast.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace {
// The two grounds a highlight can use; highlightTexts receives the chosen one so each label can
// pick a colour that reads over it.
const QColor grayHighlight(217, 217, 217);
const QColor blueHighlight(0, 122, 255);
const QColor detailGray(142, 142, 147);
const QColor value2Blue(82, 102, 145);
// Fixed width of the Value2 title column, capped by the space available in layoutStyle;
// labelSpacing separates the two labels in Value1 and Value2.
constexpr int value2TitleWidth = 67;
constexpr int labelSpacing = 6;
const QColor deleteRed(255, 59, 48);
// Width of the red Delete button pinned to the row's right end, covering the accessory while a
// deletion is confirmed.
constexpr int deleteConfirmationWidth = 82;
} // namespace

TableViewCell::TableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : View(parent), style_(style), reuseIdentifier_(reuseIdentifier)
{
    setBackgroundColor(Qt::white);
    // Created first so it lies below the later children; it ignores the mouse so presses reach the
    // cell and go on to the table.
    selectedBackground_ = new View(this);
    selectedBackground_->setAttribute(Qt::WA_TransparentForMouseEvents);
    selectedBackground_->hide();
    contentView_ = new View(this);
    imageView_ = new ImageView(contentView_);
    imageView_->setContentMode(ImageView::ContentMode::Center);
    textLabel_ = new Label(contentView_);
    detailLabel_ = new Label(contentView_);
    standardAccessory_ = new TableViewCellAccessory(this);
    standardAccessory_->setType(AccessoryType::None);
    // setType makes the accessory transparent to the mouse unless it is a DetailDisclosureButton,
    // so only that type reports taps; with no table yet the tap is dropped.
    standardAccessory_->addTarget(this, ControlEvent::TouchUpInside, [this] {
        if (tableView_)
            tableView_->cellAccessoryButtonTapped(this);
    });
    deleteControl_ = new TableViewCellEditingControl(this);
    deleteControl_->hide();
    // The gutter button only toggles the confirmation; setConfirmingDeletion refuses to turn it on
    // unless the cell is editing and deletable.
    deleteControl_->addTarget(this, ControlEvent::TouchUpInside, [this] { setConfirmingDeletion(!confirmingDelete_); });
    deleteConfirmation_ = new Button(QStringLiteral("Delete"), this);
    deleteConfirmation_->setBackgroundColor(deleteRed);
    deleteConfirmation_->setTitleColor(Qt::white);
    deleteConfirmation_->titleLabel()->setFont(Fonts::systemFont(17));
    deleteConfirmation_->hide();
    // Only this button deletes; the row is looked up from the cell when tapped rather than stored.
    deleteConfirmation_->addTarget(this, ControlEvent::TouchUpInside, [this] {
        if (tableView_)
            tableView_->commitDeletion(tableView_->indexPathForCell(this));
    });
    reorderControl_ = new TableViewCellReorderControl(this);
    reorderControl_->hide();
    separator_ = new View(this);
    separator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    separator_->setBackgroundColor(QColor(200, 199, 204));

    // Default hides the detail label and nothing in this file shows it again.
    switch (style_) {
    case Style::Default:
        detailLabel_->hide();
        break;
    case Style::Value1:
        detailLabel_->setTextColor(detailGray);
        detailLabel_->setTextAlignment(Qt::AlignRight);
        break;
    case Style::Value2:
        textLabel_->setFont(Fonts::boldSystemFont(12));
        textLabel_->setTextColor(value2Blue);
        textLabel_->setTextAlignment(Qt::AlignRight);
        detailLabel_->setFont(Fonts::systemFont(15));
        break;
    case Style::Subtitle:
        detailLabel_->setFont(Fonts::systemFont(12));
        break;
    }
    // A text change can alter Value1's detail width and Subtitle's stacking, so either label
    // relayouts the row.
    connect(textLabel_, &Label::textChanged, this, [this] { layoutSubviews(); });
    connect(detailLabel_, &Label::textChanged, this, [this] { layoutSubviews(); });
    resize(320, int(TableView::defaultRowHeight));
}

TableViewCell::~TableViewCell()
{
    // A shared accessory must not be deleted with the cell's children.
    detachAccessoryView();
    // The animation's callbacks capture this, so it is cancelled before the cell goes.
    Animations::cancel(indentAnimation_);
}

void TableViewCell::setAccessoryType(AccessoryType type)
{
    accessoryType_ = type;
    updateAccessory();
}

void TableViewCell::setAccessoryView(std::shared_ptr<QWidget> view)
{
    // Setting the same view again does nothing unless another cell has since taken it; then it is
    // reparented here and shown again.
    if (view == accessoryView_) {
        // It may have been moved to another cell meanwhile: take it back.
        if (view && view->parentWidget() != this) {
            view->setParent(this);
            updateAccessory();
        }
        return;
    }
    // The old view leaves first, then the new one becomes a child; a null view leaves the standard
    // accessory type in use.
    detachAccessoryView();
    accessoryView_ = std::move(view);
    if (accessoryView_)
        accessoryView_->setParent(this);
    updateAccessory();
}

void TableViewCell::detachAccessoryView()
{
    // Only when it is still here: another cell may show it now.
    if (accessoryView_ && accessoryView_->parentWidget() == this) {
        accessoryView_->hide();
        accessoryView_->setParent(nullptr);
    }
    // Drops this cell's share; the widget is deleted only if no other holder remains.
    accessoryView_.reset();
}

void TableViewCell::updateAccessory()
{
    // While reordering, the grip takes the accessory's place, so the accessory view and the
    // standard accessory are hidden.
    const bool reordering = editing_ && reorderWanted_;
    if (accessoryView_ && accessoryView_->parentWidget() == this)
        accessoryView_->setVisible(!reordering);
    // An accessory view overrides the type; setType runs every time and resets the standard
    // accessory's visibility before the reordering hide below.
    standardAccessory_->setType(accessoryView_ ? AccessoryType::None : accessoryType_);
    if (reordering)
        standardAccessory_->hide();
    reorderControl_->setVisible(reordering);
    layoutSubviews();
}

void TableViewCell::setBackgroundView(QWidget *view)
{
    if (view == backgroundView_)
        return;
    // Reached only for a different view, so the new one is never deleted; if the old one was
    // already deleted elsewhere the QPointer is null and this does nothing.
    delete backgroundView_.data();
    backgroundView_ = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
        // Lowered beneath every sibling, the highlight ground included, so the highlight draws
        // over it.
        view->lower();
        view->show();
    }
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    selectionStyle_ = style;
    updateHighlightLook();
}

// The animated flag is ignored; the look changes at once.
void TableViewCell::setHighlighted(bool highlighted, bool)
{
    highlighted_ = highlighted;
    updateHighlightLook();
}

void TableViewCell::setSelected(bool selected, bool)
{
    selected_ = selected;
    updateHighlightLook();
}

void TableViewCell::updateHighlightLook()
{
    // With style None nothing shows even when selected; None and Gray both use the gray ground.
    const bool on = (highlighted_ || selected_) && selectionStyle_ != SelectionStyle::None;
    const QColor ground = selectionStyle_ == SelectionStyle::Blue ? blueHighlight : grayHighlight;
    selectedBackground_->setBackgroundColor(ground);
    selectedBackground_->setVisible(on);
    // The image and an accessory view follow the same on/off state as the labels.
    highlightTexts(on, {ground});
    imageView_->setHighlighted(on);
    // Like the platform, an accessory that can show a highlight follows the row's.
    if (accessoryView_ && accessoryView_->parentWidget() == this) {
        if (auto *control = qobject_cast<Control *>(accessoryView_.get()))
            control->setHighlighted(on);
        else if (auto *image = qobject_cast<ImageView *>(accessoryView_.get()))
            image->setHighlighted(on);
    }
}

void TableViewCell::highlightTexts(bool on, const QList<QColor> &grounds)
{
    // Every text of the content (the row's own labels and those a subclass adds) and of an
    // accessory view (a count); not the titles of controls, which keep their own grounds.
    QList<Label *> labels = contentView_->findChildren<Label *>();
    // Only an accessory view still parented here counts; one taken by another cell belongs to that
    // cell's highlight.
    if (QWidget *accessory = accessoryView_ && accessoryView_->parentWidget() == this ? accessoryView_.get() : nullptr) {
        if (auto *label = qobject_cast<Label *>(accessory))
            labels << label;
        labels << accessory->findChildren<Label *>();
    }
    for (Label *label : std::as_const(labels)) {
        // Walks up from the label to the cell; a label with any Control on the way (a button
        // title) is left alone.
        bool onControl = false;
        for (QWidget *w = label->parentWidget(); w && w != this && !onControl; w = w->parentWidget())
            onControl = qobject_cast<Control *>(w);
        if (onControl)
            continue;
        // A readable colour is worked out only when turning on; turning off just clears the
        // highlighted flag.
        if (on)
            label->setHighlightedTextColor(TextContrast::readableOn(label->textColor(), grounds));
        label->setHighlighted(on);
    }
}

void TableViewCell::setEditing(bool editing, bool animated)
{
    editing_ = editing;
    updateEditingLook(animated);
}

TableView *TableViewCell::tableView() const
{
    return tableView_;
}

void TableViewCell::setTableView(TableView *table)
{
    tableView_ = table;
}

void TableViewCell::setEditingControls(bool indents, bool showsDeleteControl, bool showsReorderControl)
{
    indentWanted_ = indents;
    deleteControlWanted_ = showsDeleteControl;
    reorderWanted_ = showsReorderControl;
    updateEditingLook(false);
}

qreal TableViewCell::targetIndent() const
{
    // Example: editing with indentWanted_ gives the gutter width; editing without it, or not
    // editing, gives 0.
    return editing_ && indentWanted_ ? TableView::editingGutterWidth : 0;
}

void TableViewCell::setConfirmingDeletion(bool confirming)
{
    // Example: asking for true while not editing becomes false, and if nothing was confirming it
    // returns without relayout.
    confirming = confirming && editing_ && deleteControlWanted_;
    if (confirming == confirmingDelete_)
        return;
    confirmingDelete_ = confirming;
    // The selected gutter button shows the request; the layout that follows places the red button.
    deleteControl_->setSelected(confirming);
    deleteConfirmation_->setVisible(confirming);
    layoutSubviews();
}

void TableViewCell::updateEditingLook(bool animated)
{
    // A new editing change stops a running indent animation so two animations never write indent_.
    Animations::cancel(indentAnimation_);
    indentAnimation_ = 0;
    deleteControl_->setVisible(editing_ && deleteControlWanted_);
    // Leaving editing or losing the delete control drops a pending confirmation.
    if (!deleteControl_->isVisible())
        setConfirmingDeletion(false);
    updateAccessory();
    const qreal target = targetIndent();
    // Adding 1 to both sides lets qFuzzyCompare work when either value is 0, where it cannot
    // compare directly.
    if (!animated || qFuzzyCompare(indent_ + 1, target + 1)) {
        indent_ = target;
        layoutSubviews();
        return;
    }
    // Each frame writes indent_ and relayouts; the finish callback clears the id so a later cancel
    // targets nothing stale.
    indentAnimation_ = Animations::animate(
        this, indent_, target, TableView::animationDuration,
        [this](const QVariant &value) {
            indent_ = value.toReal();
            layoutSubviews();
        },
        [this](bool) { indentAnimation_ = 0; });
}

void TableViewCell::prepareForReuse()
{
    // Only transient states are reset; texts, image, accessory and editing stay as they were for
    // the caller to set.
    setConfirmingDeletion(false);
    setHighlighted(false, false);
    setSelected(false, false);
}

bool TableViewCell::isOnReorderControl(const QPoint &point) const
{
    // The point is in cell coordinates; a hidden grip never matches.
    return reorderControl_->isVisible() && reorderControl_->geometry().contains(point);
}

void TableViewCell::setSeparatorVisible(bool visible)
{
    separator_->setVisible(visible);
}

QSize TableViewCell::accessorySize(QWidget *view) const
{
    // Without a usable size hint the current size is used; either way it is capped at half the
    // cell's width and its full height, e.g. 160x44 for a 320x44 cell.
    QSize size = view->sizeHint();
    if (!size.isValid() || size.isEmpty())
        size = view->size();
    return size.boundedTo(QSize(width() / 2, height()));
}

void TableViewCell::layoutSubviews()
{
    const int w = width();
    const int h = height();
    selectedBackground_->setGeometry(rect());
    if (backgroundView_)
        backgroundView_->setGeometry(rect());

    int right = w; // where the content view ends
    // Only one right-side item claims the edge, in this order: reorder grip, accessory view,
    // standard accessory.
    if (reorderControl_->isVisible()) {
        reorderControl_->setGeometry(w - TableViewCellReorderControl::width, 0, TableViewCellReorderControl::width, h);
        right = w - TableViewCellReorderControl::width;
    } else if (accessoryView_ && accessoryView_->parentWidget() == this) {
        const QSize size = accessorySize(accessoryView_.get());
        accessoryView_->setGeometry(w - horizontalMargin - size.width(), (h - size.height()) / 2, size.width(),
                                    size.height());
        accessoryView_->raise();
        // The content view stops 5 px short of the accessory.
        right = accessoryView_->x() - 5;
    } else if (standardAccessory_->type() != AccessoryType::None) {
        const int side = TableViewCellAccessory::side;
        // The standard accessory sits 10 px from the edge, not horizontalMargin.
        standardAccessory_->setGeometry(w - 10 - side, (h - side) / 2, side, side);
        standardAccessory_->raise();
        right = standardAccessory_->x() - 5;
    }
    contentView_->setGeometry(0, 0, std::max(0, right), h);

    // Rounded to whole pixels; while animating it moves between 0 and the gutter width.
    const int indent = int(std::lround(indent_));
    // Its x tracks the indent, so the delete control slides in and out with the content.
    deleteControl_->setGeometry(indent - int(TableView::editingGutterWidth) + 8,
                                (h - TableViewCellEditingControl::side) / 2, TableViewCellEditingControl::side,
                                TableViewCellEditingControl::side);
    deleteControl_->raise();
    if (confirmingDelete_) {
        // Over the accessory at the row's right end.
        deleteConfirmation_->setGeometry(w - deleteConfirmationWidth, 0, deleteConfirmationWidth, h - 1);
        deleteConfirmation_->raise();
    }
    // When something took room on the right, the text runs to the content view's edge; otherwise
    // it stops one margin short. Example: 320 wide, no accessory, indent 0 gives a text area from
    // 15 to 304 inclusive.
    const bool accessoryShown = right < w;
    const int textRight = contentView_->width() - (accessoryShown ? 0 : horizontalMargin);
    layoutStyle(QRect(QPoint(indent + horizontalMargin, 0), QPoint(textRight - 1, h - 1)));

    // Runs from the text's left edge to the row's end, clamped at 0 for very narrow cells.
    separator_->setGeometry(indent + horizontalMargin, h - 1, std::max(0, w - indent - horizontalMargin), 1);
    separator_->raise();
}

void TableViewCell::layoutStyle(const QRect &area)
{
    int x = area.left();
    const int h = area.height();
    // An empty image that holds child widgets (a spinner) still reserves room sized by their
    // hints.
    QSizeF imageSize = imageView_->image().size();
    if (imageSize.isEmpty()) {
        // No image, but views placed in it (a spinner): make room for them.
        for (QObject *child : imageView_->children()) {
            if (auto *widget = qobject_cast<QWidget *>(child))
                imageSize = imageSize.expandedTo(widget->sizeHint().isValid() ? widget->sizeHint() : widget->size());
        }
    }
    if (!imageSize.isEmpty()) {
        // Capped to a square of the row height and centred vertically; the labels start one margin
        // after it.
        const QSize size = imageSize.toSize().boundedTo(QSize(h, h));
        imageView_->setGeometry(x, (h - size.height()) / 2, size.width(), size.height());
        imageView_->show();
        // Views placed in the image view (a spinner) stay centred in it.
        for (QObject *child : imageView_->children()) {
            if (auto *widget = qobject_cast<QWidget *>(child)) {
                const QSize wanted = widget->sizeHint().isValid() ? widget->sizeHint() : widget->size();
                // Each child is centred in the capped image frame.
                widget->setGeometry(QRect(QPoint((size.width() - wanted.width()) / 2, (size.height() - wanted.height()) / 2), wanted));
            }
        }
        x += size.width() + horizontalMargin;
    } else {
        // Hidden with zero size, so it takes no width.
        imageView_->setGeometry(x, h / 2, 0, 0);
        imageView_->hide();
    }
    // +1 because QRect's right edge is inclusive.
    const int width = std::max(0, area.right() + 1 - x);
    const bool hasDetail = !detailLabel_->text().isEmpty();

    switch (style_) {
    case Style::Default:
        textLabel_->setGeometry(x, 0, width, h);
        break;
    case Style::Subtitle:
        if (!hasDetail) {
            textLabel_->setGeometry(x, 0, width, h);
            // Without detail, the title fills the row and the detail label collapses to zero
            // height at the bottom.
            detailLabel_->setGeometry(x, h, width, 0);
        } else {
            // Only this style stacks the two: fitting a font to its box measures the text at
            // each size it tries, too dear to do for every cell laid out. A font that shrinks to
            // fit is fitted to the width the labels get now, not to the one they had.
            textLabel_->setGeometry(x, textLabel_->y(), width, textLabel_->height());
            detailLabel_->setGeometry(x, detailLabel_->y(), width, detailLabel_->height());
            // The displayed fonts are read after the widths above were set, then rounded up; the
            // pair is centred. Example: h 44, heights 20 and 15 give top 4.
            const int textHeight = int(std::ceil(QFontMetricsF(textLabel_->displayedFont()).height()));
            const int detailHeight = int(std::ceil(QFontMetricsF(detailLabel_->displayedFont()).height()));
            const int top = std::max(0, (h - textHeight - detailHeight) / 2);
            textLabel_->setGeometry(x, top, width, textHeight);
            detailLabel_->setGeometry(x, top + textHeight, width, detailHeight);
        }
        break;
    case Style::Value1: {
        // The detail takes its measured width up to half the space, right-aligned. Example: width
        // 290 with detail wanting 200 gives 145, and the text gets 290 - 145 - 6 = 139.
        const int wanted = int(std::ceil(detailLabel_->measure(detailLabel_->font(), 0).width()));
        const int detailWidth = hasDetail ? std::min(wanted, width / 2) : 0;
        detailLabel_->setGeometry(x + width - detailWidth, 0, detailWidth, h);
        textLabel_->setGeometry(x, 0, std::max(0, width - detailWidth - (hasDetail ? labelSpacing : 0)), h);
        break;
    }
    case Style::Value2: {
        // Example: width 290 gives a 67 px title, with the detail starting 73 px in and running to
        // the area's right edge.
        const int titleWidth = std::min(value2TitleWidth, width);
        textLabel_->setGeometry(x, 0, titleWidth, h);
        const int detailX = x + titleWidth + labelSpacing;
        detailLabel_->setGeometry(detailX, 0, std::max(0, area.right() + 1 - detailX), h);
        break;
    }
    }
}

void TableViewCell::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    // Every child's geometry depends on the cell's size.
    layoutSubviews();
}

void TableViewCell::mousePressEvent(QMouseEvent *event)
{
    // Other buttons, or a cell with no table, fall back to View's handling; accepting the press
    // keeps it from going to the parent.
    if (event->button() != Qt::LeftButton || !tableView_) {
        View::mousePressEvent(event);
        return;
    }
    event->accept();
    tableView_->cellPressed(this, event->position().toPoint());
}

void TableViewCell::mouseMoveEvent(QMouseEvent *event)
{
    // A move carries no triggering button, so buttons() tells whether the left one is still held.
    if (!tableView_ || !(event->buttons() & Qt::LeftButton)) {
        View::mouseMoveEvent(event);
        return;
    }
    event->accept();
    tableView_->cellDragged(this, event->position().toPoint());
}

void TableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    // Release mirrors press: only the left button goes to the table.
    if (event->button() != Qt::LeftButton || !tableView_) {
        View::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    tableView_->cellReleased(this, event->position().toPoint());
}
