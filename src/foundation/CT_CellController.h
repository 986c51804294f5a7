#pragma once

#include "foundation/CT_CellControllerProtocol.h"
#include "platform/Logger.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ClassyTable;
class CT_CellStyler;
class Spinner;
class Switch;

// One row of a ClassyTable. A screen configures rows (texts, images, accessory, closures, a
// settings key to bind to) and hands them to the table; the row makes and fills its cell itself,
// reusing cells through the table, and hears when it is selected, shown, searched and deleted.
//
// Screens usually make one template row, then for each entry copy() it, set the entry's texts
// and closures on the copy and add the copy to the table. Rows are shared (std::shared_ptr): the
// table, the cell showing a row and pending work hold it; closures a row keeps must capture
// weakRef(), never the row itself. Main thread only.
class CT_CellController : public CT_CellControllerProtocol, public std::enable_shared_from_this<CT_CellController>
{
    QS_DECLARE_LOGGING
public:
    using Block = std::function<void()>;
    using StylingBlock = std::function<void(TableViewCell *cell, CT_CellController *row)>;
    // Makes a new accessory widget each time it is called.
    using ViewMaker = std::function<QWidget *()>;
    // Makes a cell from an interface file: see registerNib().
    using NibLoader = std::function<TableViewCell *(const QString &reuseIdentifier)>;

    // The image name that stands for a spinning activity indicator.
    static inline const QString ActivityImageName = QStringLiteral("QSCellActivityImage");

    CT_CellController();
    ~CT_CellController() override;
    CT_CellController(const CT_CellController &) = delete;
    CT_CellController &operator=(const CT_CellController &) = delete;

    static std::shared_ptr<CT_CellController> create();

    // A new row of this row's own class with its configuration (see copyPropertiesTo); it is
    // visible, has no table, no index path and no switch. Closures and the styler are shared with
    // this row; the accessory view is not (a widget has one parent): the copy makes its own from
    // the accessory maker, when there is one.
    std::shared_ptr<CT_CellController> copy() const;

    // "<class>, <title>, hidden:<0|1>, s,r:<section>,<row>" of the last known index path.
    QString description() const;
    // The class name rows of this class go by (reuse identifiers, logs).
    QString className() const;

    // ---- configuration
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden);
    QString title() const { return title_; }
    // What the row stands for beyond its title (a movie, say): its table finds the row again by it
    // after a rebuild, also once the title changed. Null when the title alone tells.
    virtual QString identity() const { return {}; }
    void setTitle(const QString &title) { title_ = title; }
    QString subtitle() const { return subtitle_; }
    void setSubtitle(const QString &subtitle) { subtitle_ = subtitle; }
    // When set, new cells come from the interface file of that name (see registerNib()).
    QString nibName() const { return nibName_; }
    void setNibName(const QString &name) { nibName_ = name; }
    TableViewCell::Style style() const { return style_; }
    void setStyle(TableViewCell::Style style) { style_ = style; }
    bool adjustFontToFit() const { return adjustFontToFit_; }
    void setAdjustFontToFit(bool adjust) { adjustFontToFit_ = adjust; }
    TableViewCell::AccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCell::AccessoryType type) { accessoryType_ = type; }
    bool autoDeselect() const { return autoDeselect_; }
    void setAutoDeselect(bool autoDeselect) { autoDeselect_ = autoDeselect; }
    TableViewCell::SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCell::SelectionStyle style) { selectionStyle_ = style; }
    // ActivityImageName shows a spinner.
    QString leftImageName() const { return leftImageName_; }
    void setLeftImageName(const QString &name) { leftImageName_ = name; }
    QString leftImageSelectedName() const { return leftImageSelectedName_; }
    void setLeftImageSelectedName(const QString &name) { leftImageSelectedName_ = name; }
    // Shown as the accessory; ActivityImageName shows a spinner.
    QString rightImageName() const { return rightImageName_; }
    void setRightImageName(const QString &name) { rightImageName_ = name; }

    // The row's own accessory widget: made by the maker on first use, or the widget given.
    std::shared_ptr<QWidget> accessoryView() const;
    // This widget for this row only (the row takes it); copies of the row have none.
    void setAccessoryView(QWidget *view);
    // Each row (this one and every copy) makes its own widget with maker.
    void setAccessoryView(ViewMaker maker);
    // No accessory view.
    void setAccessoryView(std::nullptr_t) { setAccessoryView(static_cast<QWidget *>(nullptr)); }

    // Unset: the cell's own font.
    std::optional<QFont> titleFont() const { return titleFont_; }
    void setTitleFont(const std::optional<QFont> &font) { titleFont_ = font; }
    std::optional<QFont> subtitleFont() const { return subtitleFont_; }
    void setSubtitleFont(const std::optional<QFont> &font) { subtitleFont_ = font; }
    // Used only while the table uses custom row heights.
    qreal height() const { return height_; }
    void setHeight(qreal height) { height_ = height; }
    // Invalid colours are unset.
    QColor titleColour() const { return titleColour_; }
    void setTitleColour(const QColor &colour) { titleColour_ = colour; }
    QColor subtitleColour() const { return subtitleColour_; }
    void setSubtitleColour(const QColor &colour) { subtitleColour_ = colour; }
    // With the disclosure indicator accessory: a chevron drawn in this colour.
    QColor disclosureColor() const { return disclosureColor_; }
    void setDisclosureColor(const QColor &colour) { disclosureColor_ = colour; }
    TableView::EditingStyle editingStyle() const { return editingStyle_; }
    void setEditingStyle(TableView::EditingStyle style) { editingStyle_ = style; }
    // 1: the cell's labels and image dim while the table edits.
    int editingStyleAdditions() const { return editingStyleAdditions_; }
    void setEditingStyleAdditions(int additions) { editingStyleAdditions_ = additions; }
    bool canMove() const { return canMove_; }
    void setCanMove(bool canMove) { canMove_ = canMove; }
    // Kept and copied for stylers that look for it.
    QString stylingSelector() const { return stylingSelector_; }
    void setStylingSelector(const QString &selector) { stylingSelector_ = selector; }
    // Runs at the end of every cell fill.
    StylingBlock stylingBlock() const { return stylingBlock_; }
    void setStylingBlock(StylingBlock block) { stylingBlock_ = std::move(block); }
    // The row's own styler, else the owner table's.
    std::shared_ptr<CT_CellStyler> styler() const;
    void setStyler(std::shared_ptr<CT_CellStyler> styler) { styler_ = std::move(styler); }
    Block tapBlock() const { return tapBlock_; }
    void setTapBlock(Block block) { tapBlock_ = std::move(block); }
    Block accessoryButtonBlock() const { return accessoryButtonBlock_; }
    void setAccessoryButtonBlock(Block block) { accessoryButtonBlock_ = std::move(block); }
    // Runs after the user deleted the row (it is gone from the table by then).
    Block deleteBlock() const { return deleteBlock_; }
    void setDeleteBlock(Block block) { deleteBlock_ = std::move(block); }
    // A boolean of the standard settings shown as a checkmark.
    QString checkboxFromPref() const { return checkboxFromPref_; }
    void setCheckboxFromPref(const QString &key) { checkboxFromPref_ = key; }
    // A boolean of the synced settings shown as a checkmark.
    QString cloudCheckboxFromPref() const { return cloudCheckboxFromPref_; }
    void setCloudCheckboxFromPref(const QString &key) { cloudCheckboxFromPref_ = key; }
    // A boolean of the standard settings shown as a switch.
    QString switchFromPref() const { return switchFromPref_; }
    void setSwitchFromPref(const QString &key) { switchFromPref_ = key; }

    // ---- state
    bool shouldShowInSearch() const { return shouldShowInSearch_; }
    void setShouldShowInSearch(bool show);
    // The table holding the row; set and cleared by the table and its sections.
    ClassyTable *classyTableOwner() const;
    void setClassyTableOwner(ClassyTable *owner);
    // The row's visible place. A cached place that no longer points at this row (the table
    // changed) is dropped; when none is cached the owner works out the places of its rows.
    // Invalid when the row is not visible.
    IndexPath indexPath();
    IndexPath cachedIndexPath() const { return indexPath_; }
    void setIndexPath(const IndexPath &path) { indexPath_ = path; }
    // The switch the last fill made for a switch row.
    std::shared_ptr<Switch> switchCtl() const { return switchCtl_; }

    // ---- operations
    std::weak_ptr<CT_CellController> weakRef();
    // A new white spinner, already turning; the caller owns it.
    static Spinner *activity();
    // A new cell of the row's style with that identifier; subclasses make their own cell class.
    virtual TableViewCell *makeNewCellWithIdentifier(const QString &identifier);
    // Builds or reuses the cell and fills it from the row. The owner's current table keeps the
    // cell; a row without a table makes a new cell every time and the caller owns it.
    virtual TableViewCell *cell();
    // Colours and the styler's last touch before the cell is shown.
    virtual void willDisplayCell(TableViewCell *cell);
    // Reloads the row in the owner's current table, when it is shown there.
    void redrawWithRowAnimation(TableView::RowAnimation animation);
    void prepareToReuseCell(TableViewCell *cell) override;
    virtual void didSelect();
    virtual void accessoryButtonTapped();
    // The upper-cased first character of the title (a section-index letter); null for a row with
    // no title or an empty one.
    QString titleOfSectionForIndex() const;
    // The titles in the platform's localised standard order: < 0, 0, > 0.
    int compareForIndex(const CT_CellController &other) const;
    // That order for any two texts (natural numbers, case ignored).
    static int compareTitles(const QString &a, const QString &b);
    // The row's rectangle in view's coordinates; empty without an owner or a view.
    QRect displayRectangleInView(QWidget *view);
    virtual void switchChanged(Switch *control);
    // Whether the title contains text, ignoring case and accents; no text matches every titled row.
    virtual void searchChanged(const QString &text);
    virtual bool canEdit() const;
    void setCellEditing(bool editing);
    void wasDeleted();
    virtual void didMoveFromIndexPath(const IndexPath &from, const IndexPath &to);
    virtual IndexPath targetIndexPathForMoveFromRowAtIndexPath(const IndexPath &from, const IndexPath &proposed);
    // 3 the only row of its section, 1 the first, 2 the last, 0 any other.
    int positionInSection();

    // Interface files: the cell makers rows with that nibName use.
    static void registerNib(const QString &nibName, NibLoader loader);

protected:
    // A new row of the same class, with its defaults; every subclass answers its own class.
    virtual std::shared_ptr<CT_CellController> makeInstance() const;
    // Copies the configuration onto a fresh row; subclasses copy theirs after calling this.
    virtual void copyPropertiesTo(CT_CellController &copy) const;
    QString reuseIdentifier() const;
    void applyAccessory(TableViewCell *cell);

private:
    bool hidden_ = false;
    QString title_;
    QString subtitle_;
    QString nibName_;
    TableViewCell::Style style_ = TableViewCell::Style::Subtitle;
    bool adjustFontToFit_ = true;
    TableViewCell::AccessoryType accessoryType_ = TableViewCell::AccessoryType::None;
    bool autoDeselect_ = true;
    TableViewCell::SelectionStyle selectionStyle_ = TableViewCell::SelectionStyle::Gray;
    QString leftImageName_;
    QString leftImageSelectedName_;
    QString rightImageName_;
    mutable std::shared_ptr<QWidget> accessoryView_;
    ViewMaker accessoryMaker_;
    std::optional<QFont> titleFont_;
    std::optional<QFont> subtitleFont_;
    qreal height_ = 44;
    QColor titleColour_;
    QColor subtitleColour_;
    QColor disclosureColor_;
    TableView::EditingStyle editingStyle_ = TableView::EditingStyle::None;
    int editingStyleAdditions_ = 0;
    bool canMove_ = false;
    QString stylingSelector_;
    StylingBlock stylingBlock_;
    std::shared_ptr<CT_CellStyler> styler_;
    Block tapBlock_;
    Block accessoryButtonBlock_;
    Block deleteBlock_;
    QString checkboxFromPref_;
    QString cloudCheckboxFromPref_;
    QString switchFromPref_;
    bool shouldShowInSearch_ = false;
    QPointer<ClassyTable> classyTableOwner_;
    IndexPath indexPath_;
    std::shared_ptr<Switch> switchCtl_;
};
