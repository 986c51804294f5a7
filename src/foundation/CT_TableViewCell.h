#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

class CT_CellController;

// The cell every ClassyTable row fills. It holds the row it shows, lets the row re-attach its
// views when the cell is reused, dims its labels and image while the table edits (when the row
// asks for it), and lets the row's styler replace the standard chevron and checkmark.
class CT_TableViewCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr qreal EditingAlpha = 0.4;

    CT_TableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    ~CT_TableViewCell() override;

    std::shared_ptr<CT_CellController> cellController() const { return cellController_; }
    void setCellController(std::shared_ptr<CT_CellController> row) { cellController_ = std::move(row); }
    // For an accessory view that is a button: highlighting or selecting the row leaves it alone.
    bool letAccessoryButtonWorkNormally() const { return letAccessoryButtonWorkNormally_; }
    void setLetAccessoryButtonWorkNormally(bool normally) { letAccessoryButtonWorkNormally_ = normally; }

    void prepareForReuse() override;
    void setEditing(bool editing, bool animated) override;
    void setAccessoryType(AccessoryType type) override;
    void setHighlighted(bool highlighted, bool animated) override;
    void setSelected(bool selected, bool animated) override;

private:
    std::shared_ptr<CT_CellController> cellController_;
    bool letAccessoryButtonWorkNormally_ = false;
    qreal textAlphaBeforeEdit_ = 1;
    qreal detailAlphaBeforeEdit_ = 1;
    qreal imageAlphaBeforeEdit_ = 1;
    bool previousTableEditing_ = false;
};
