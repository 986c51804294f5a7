/*
 * Styles grouped rows after they are created and before they are displayed, and builds white
 * section headers. Which corners are rounded follows the position bits of the row, and only
 * sections with a title get header height.
 */
#include "screens/style/GroupStyler.h"

#include "foundation/CT_CellController.h"
#include "foundation/CT_Section.h"
#include "foundation/RoundCornerView.h"
#include "foundation/UIFontQS.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "screens/style/GroupTableViewCell.h"

void GroupStyler::styleAfterCreate(TableViewCell *cell, CT_CellController *row)
{
    auto *group = dynamic_cast<GroupTableViewCell *>(cell);
    if (!group || !row)
        return;
    // Bit 1 gives the top rounding and a downward-stretching centre, and bit 2 gives the bottom
    // rounding. A row with position 3 gets both roundings and all four corners; a row with
    // position 0 gets none.
    const int position = row->positionInSection();
    // Both roundings start hidden and are shown only by the bits below.
    group->topRound()->hide();
    group->bottomRound()->hide();
    unsigned corners = 0;
    if (position & 1) {
        group->topRound()->show();
        group->setStretchCentreDown(true);
        corners = RoundCornerView::TopLeft | RoundCornerView::TopRight;
    } else {
        group->setStretchCentreDown(false);
    }
    if (position & 2) {
        group->bottomRound()->show();
        corners |= RoundCornerView::BottomLeft | RoundCornerView::BottomRight;
    }
    group->centralView()->setCorners(corners);
    group->setBackgroundColor(QColor());
}

void GroupStyler::styleBeforeDisplay(TableViewCell *cell, CT_CellController *)
{
    auto *group = dynamic_cast<GroupTableViewCell *>(cell);
    if (!group)
        return;
    // Before each display, the central view masks both the central image and the state image.
    group->centralView()->maskView(group->centralImage());
    group->centralView()->maskView(group->centralStateImage());
}

std::optional<qreal> GroupStyler::heightForHeaderInSection(CT_Section *section)
{
    // A null or untitled section gets 0, so it has no header space.
    return section && !section->title().isEmpty() ? HeaderHeight : 0;
}

QWidget *GroupStyler::headerViewForTitle(const QString &title)
{
    // Builds a new header 320 wide on each call. With 25 cut from each side, the label starts 270
    // wide and stretches with the header.
    auto *header = new View;
    header->resize(320, int(HeaderHeight));
    header->setBackgroundColor(QColor());
    Autoresizing::setMask(header, Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    auto *label = new Label(header);
    label->setGeometry(header->rect().adjusted(25, 0, -25, 0));
    Autoresizing::setMask(label, Autoresizing::FlexibleWidth);
    label->setBackgroundColor(QColor());
    label->setAdjustsFontSizeToFitWidth(true);
    // Long titles shrink to 60% of the font size, then lose their start rather than their end.
    label->setMinimumScaleFactor(0.6);
    label->setLineBreakMode(Label::LineBreakMode::TruncateHead);
    label->setTextColor(Qt::white);
    label->setFont(UIFontQS::qsPreferredFontForTextStyle(0));
    label->setText(title);
    return header;
}

QWidget *GroupStyler::viewForHeaderInSection(CT_Section *section)
{
    // Each call builds a fresh header from the section's title.
    return headerViewForTitle(section->title());
}
