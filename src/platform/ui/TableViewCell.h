#pragma once

#include "platform/ui/Animations.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <memory>

class Button;
class ImageView;
class Label;
class TableView;
class TableViewCellAccessory;
class TableViewCellEditingControl;
class TableViewCellReorderControl;

// One row of a TableView: an image, a text and a detail text laid out by the cell's style, an
// accessory on the right (a standard one by type, or any view), a background view, and the
// highlight and selection looks. While its table edits, an editable row's content moves right to
// make room for a gutter (with a delete button for deletable rows). That button only asks: it
// turns and a red "Delete" button shows at the row's right end, and only that one deletes; the
// gutter's button again, or the end of editing, takes it away.
//
// The contentView spans the cell left of the accessory; its children are laid out from
// contentIndent(), which is the gutter's width while editing. Views added to it by others keep
// their place; they may use contentIndent() to follow the content.
class TableViewCell : public View
{
    Q_OBJECT
public:
    enum class Style { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
    enum class AccessoryType { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3 };
    enum class SelectionStyle { None = 0, Blue = 1, Gray = 2 };

    static constexpr int horizontalMargin = 15;

    TableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    ~TableViewCell() override;

    Style cellStyle() const { return style_; }
    QString reuseIdentifier() const { return reuseIdentifier_; }

    View *contentView() const { return contentView_; }
    Label *textLabel() const { return textLabel_; }
    // Every style has one; the default style never shows it.
    Label *detailTextLabel() const { return detailLabel_; }
    ImageView *imageView() const { return imageView_; }

    AccessoryType accessoryType() const { return accessoryType_; }
    // Shown when there is no accessory view.
    virtual void setAccessoryType(AccessoryType type);
    // A view shown on the right in place of the accessory type. The cell shares it with whoever
    // else holds it (a row keeping its switch, say): it becomes the cell's child while shown, and
    // when replaced or when the cell goes it leaves the cell and lives on if someone still holds it.
    std::shared_ptr<QWidget> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<QWidget> view);
    // The view behind the content, sized to the cell; the cell takes it (and deletes the one it replaces).
    QWidget *backgroundView() const { return backgroundView_; }
    void setBackgroundView(QWidget *view);

    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style);

    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    bool isEditing() const { return editing_; }
    // The table's editing change for this cell (also a single cell's own, for a deletion asked
    // through its context menu).
    virtual void setEditing(bool editing, bool animated);
    // Called when the table hands the cell out again for another row.
    virtual void prepareForReuse();
    // Called by the table as it puts the cell on screen (its viewport) and as the cell leaves it
    // for the reuse pool or for good (null): a cell waiting there shows nothing, so it lets go of
    // what it showed.
    virtual void willMoveToSuperview(QWidget *superview) { Q_UNUSED(superview) }

    // The table that shows the cell (or keeps it for reuse); null before it is first shown.
    TableView *tableView() const;
    // Set by the table before showing the cell.
    void setTableView(TableView *table);
    // Set by the table: whether the row moves right while editing, shows the delete button in
    // the gutter and the reorder grip on the right.
    void setEditingControls(bool indents, bool showsDeleteControl, bool showsReorderControl);
    bool showsDeleteControl() const { return deleteControlWanted_; }
    // The red button that confirms the deletion the gutter's button asked for, while it shows.
    Button *deleteConfirmationButton() const { return deleteConfirmation_; }
    bool isConfirmingDeletion() const { return confirmingDelete_; }
    void setConfirmingDeletion(bool confirming);
    bool showsReorderControl() const { return reorderWanted_; }
    // Whether a point of the cell is on the reorder grip (only while it shows).
    bool isOnReorderControl(const QPoint &point) const;
    void setSeparatorVisible(bool visible);

    qreal contentIndent() const { return indent_; }

    // Lays out the content, the accessory and the editing controls; runs when the cell changes size.
    virtual void layoutSubviews();

protected:
    // Shows the texts of the content highlighted (or not) over the highlight's grounds: a text
    // whose own colour would not read on them (TextContrast) takes black or white.
    void highlightTexts(bool on, const QList<QColor> &grounds);

    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void detachAccessoryView();
    void updateAccessory();
    void updateHighlightLook();
    void updateEditingLook(bool animated);
    qreal targetIndent() const;
    void layoutStyle(const QRect &area);
    QSize accessorySize(QWidget *view) const;

    const Style style_;
    const QString reuseIdentifier_;
    QPointer<TableView> tableView_;
    View *selectedBackground_;
    QPointer<QWidget> backgroundView_;
    View *contentView_;
    ImageView *imageView_;
    Label *textLabel_;
    Label *detailLabel_;
    TableViewCellAccessory *standardAccessory_;
    TableViewCellEditingControl *deleteControl_;
    Button *deleteConfirmation_;
    TableViewCellReorderControl *reorderControl_;
    View *separator_;
    std::shared_ptr<QWidget> accessoryView_;
    AccessoryType accessoryType_ = AccessoryType::None;
    SelectionStyle selectionStyle_ = SelectionStyle::Gray;
    bool highlighted_ = false;
    bool selected_ = false;
    bool editing_ = false;
    bool indentWanted_ = false;
    bool deleteControlWanted_ = false;
    bool confirmingDelete_ = false;
    bool reorderWanted_ = false;
    qreal indent_ = 0;
    Animations::AnimationId indentAnimation_ = 0;
};
