#include "foundation/CT_CheckboxTableViewCell.h"

#include "foundation/CheckBox.h"

#include <cmath>

CT_CheckboxTableViewCell::CT_CheckboxTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : CT_TableViewCell(style, reuseIdentifier, parent)
{
}

CT_CheckboxTableViewCell::~CT_CheckboxTableViewCell()
{
    // The box belongs to its row: it must not go with this cell's children.
    if (checkbox_ && checkbox_->parentWidget() == contentView()) {
        checkbox_->hide();
        checkbox_->setParent(nullptr);
    }
}

void CT_CheckboxTableViewCell::setCheckbox(std::shared_ptr<CheckBox> box)
{
    if (box == checkbox_)
        return;
    std::shared_ptr<CheckBox> old = std::move(checkbox_);
    checkbox_ = std::move(box);
    // Boxes move between reused cells: take the old one out only if it is still here.
    if (old && old->parentWidget() == contentView()) {
        old->hide();
        old->setParent(nullptr);
    }
    if (checkbox_ && isEditing())
        positionCheckbox();
}

void CT_CheckboxTableViewCell::positionCheckbox()
{
    if (!checkbox_)
        return;
    if (checkbox_->parentWidget() != contentView())
        checkbox_->setParent(contentView());
    checkbox_->setVisible(!checkbox_->isBoxHidden());
    checkbox_->raise();
    placeCheckbox();
}

void CT_CheckboxTableViewCell::placeCheckbox()
{
    const QSize size = checkbox_->size();
    const int centreX = int(std::lround(contentIndent())) + size.width() / 2 - CheckboxOffset;
    const int centreY = contentView()->height() / 2;
    checkbox_->move(centreX - size.width() / 2, centreY - size.height() / 2);
}

void CT_CheckboxTableViewCell::setEditing(bool editing, bool animated)
{
    if (editing && !isEditing())
        positionCheckbox();
    CT_TableViewCell::setEditing(editing, animated);
}

void CT_CheckboxTableViewCell::layoutSubviews()
{
    CT_TableViewCell::layoutSubviews();
    // A placed box follows the content as the gutter opens and closes.
    if (checkbox_ && checkbox_->parentWidget() == contentView())
        placeCheckbox();
}
