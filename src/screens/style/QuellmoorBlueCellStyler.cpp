/*
 * Sets up tables in the blue look. styleClassyTable makes a styler, gives it to the table and sets
 * the table-wide options. The overrides then style each cell and header. The only state is an
 * optional footer, held by a QPointer so that a destroyed footer reads as null instead of
 * dangling.
 */
#include "screens/style/QuellmoorBlueCellStyler.h"

#include "foundation/CT_Section.h"
#include "foundation/ClassyTable.h"
#include "foundation/UIFontQS.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewSectionIndex.h"
#include "screens/style/ReelcastImages.h"
#include "screens/style/UIColorReelcast2Styling.h"

std::shared_ptr<QuellmoorBlueCellStyler> QuellmoorBlueCellStyler::styleClassyTable(ClassyTable *table)
{
    // Shared: the caller gets the same styler the table holds, so it can set a footer on it later.
    auto styler = std::make_shared<QuellmoorBlueCellStyler>();
    table->setStyler(styler);
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    // An invalid QColor, used here for a clear background.
    table->setBackgroundColor(QColor());
    table->setDefaultHeaderHeight(34);
    TableViewSectionIndex *index = table->sectionIndex();
    index->setTitleColor(UIColorReelcast2Styling::blueReelcast());
    index->setStripColor(QColor::fromRgbF(1, 1, 1, 0.2f));
    index->setTrackingColor(QColor::fromRgbF(1, 1, 1, 0.5f));
    return styler;
}

void QuellmoorBlueCellStyler::styleAfterCreate(TableViewCell *cell, CT_CellController *)
{
    // Unlike the grey styler, this replaces any background view the cell already has.
    cell->setBackgroundView(new ImageView(ReelcastImages::named(QStringLiteral("tableRowBackground.png")).stretchable(30, 0)));
    cell->textLabel()->setTextColor(Qt::white);
    cell->detailTextLabel()->setTextColor(Qt::white);
}

void QuellmoorBlueCellStyler::styleBeforeDisplay(TableViewCell *cell, CT_CellController *)
{
    // Set again before each display, so the labels and the cell stay clear over the row picture.
    cell->textLabel()->setBackgroundColor(QColor());
    cell->detailTextLabel()->setBackgroundColor(QColor());
    cell->setBackgroundColor(QColor());
}

QWidget *QuellmoorBlueCellStyler::headerViewForTitle(const QString &title)
{
    const Image image = ReelcastImages::named(QStringLiteral("blue_header.png")).stretchable(0, 0);
    auto *header = new ImageView(image);
    // The header takes the picture's own size; the title is then laid over it, inset 10 points on
    // each side.
    header->resize(image.size().toSize());
    auto *label = new Label(header);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.6);
    // A long title first shrinks, down to 0.6 of its size, then loses its start, so its end stays
    // readable.
    label->setLineBreakMode(Label::LineBreakMode::TruncateHead);
    label->setTextColor(Qt::white);
    label->setBackgroundColor(QColor());
    label->setFont(UIFontQS::qsPreferredFontForTextStyle(2));
    label->setText(title);
    label->setGeometry(header->rect().adjusted(10, 0, -10, 0));
    // The title follows the header when the header is resized.
    Autoresizing::setMask(label, Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    return header;
}

QWidget *QuellmoorBlueCellStyler::viewForHeaderInSection(CT_Section *section)
{
    // Every section gets a header, including one whose title is empty.
    return headerViewForTitle(section->title());
}

void QuellmoorBlueCellStyler::tableDidReloadData(ClassyTable *table)
{
    // With no footer set, the table's footer is left as it is.
    if (!footer_)
        return;
    // Shown only while the count is above zero; when it drops to zero the footer is removed from
    // the table.
    table->setTableFooterView(table->numberOfSectionsIncludingHidden(false) > 0 ? footer_.data() : nullptr);
}
