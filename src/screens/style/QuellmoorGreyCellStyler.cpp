/*
 * Sets up tables in the dark grey look. styleClassyTable makes a styler, gives it to the table and
 * sets the table-wide options. The overrides style each cell, header and search bar. The only
 * state is an optional footer, held by a QPointer so that a destroyed footer reads as null. Unlike
 * the blue look there is no section-index colouring, and only the cell's title label is turned
 * white.
 */
#include "screens/style/QuellmoorGreyCellStyler.h"

#include "foundation/CT_Section.h"
#include "foundation/ClassyTable.h"
#include "foundation/InsetLabel.h"
#include "foundation/UIFontQS.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewSearchBar.h"
#include "screens/style/ReelcastImages.h"
#include "screens/style/UIColorReelcast2Styling.h"

#include <QPalette>

std::shared_ptr<QuellmoorGreyCellStyler> QuellmoorGreyCellStyler::styleClassyTable(ClassyTable *table)
{
    // Shared: the caller gets the same styler the table holds, so it can set a footer on it later.
    auto styler = std::make_shared<QuellmoorGreyCellStyler>();
    table->setStyler(styler);
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    table->setBackgroundColor(QColor());
    table->setDefaultHeaderHeight(34);
    return styler;
}

void QuellmoorGreyCellStyler::styleAfterCreate(TableViewCell *cell, CT_CellController *)
{
    // Only when the cell has none, so a background set elsewhere is kept and a second call does
    // not stack another picture.
    if (!cell->backgroundView()) {
        auto *background = new ImageView(ReelcastImages::named(QStringLiteral("darkBackground.png")).stretchable(0, 4));
        // Sized to the cell before it is handed over, so it covers the row from the start.
        background->setGeometry(cell->rect());
        background->setContentMode(ImageView::ContentMode::ScaleToFill);
        cell->setBackgroundView(background);
    }
    // Only the title turns white; the detail label keeps its colour here.
    cell->textLabel()->setTextColor(Qt::white);
}

void QuellmoorGreyCellStyler::styleBeforeDisplay(TableViewCell *cell, CT_CellController *)
{
    // Set again before each display, so the labels and the cell stay clear over the dark picture.
    cell->textLabel()->setBackgroundColor(QColor());
    cell->detailTextLabel()->setBackgroundColor(QColor());
    cell->setBackgroundColor(QColor());
}

QWidget *QuellmoorGreyCellStyler::headerViewForTitle(const QString &title)
{
    // The label itself is the header; its window brush carries the grey picture behind the text.
    auto *label = new InsetLabel;
    // Starts at 320 by 34, the default header height set in styleClassyTable, and follows later
    // resizes through the mask below.
    label->resize(320, 34);
    label->setEdgeInsets(QMargins(14, 0, 14, 0));
    label->setNumberOfLines(1);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.6);
    // A long title first shrinks, down to 0.6 of its size, then loses its start, so its end stays
    // readable.
    label->setLineBreakMode(Label::LineBreakMode::TruncateHead);
    label->setTextColor(UIColorReelcast2Styling::blueReelcast());
    label->setFont(UIFontQS::qsPreferredFontForTextStyle(2));
    label->setText(title);
    Autoresizing::setMask(label, Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    QPalette palette = label->palette();
    // A QBrush built from an image is a texture brush, so the picture is tiled across the whole
    // header rather than stretched.
    palette.setBrush(QPalette::Window, QBrush(ReelcastImages::named(QStringLiteral("greyHeader.png")).pixels()));
    label->setPalette(palette);
    // Its own role: inside a scroll area the inherited one would be the base colour.
    label->setBackgroundRole(QPalette::Window);
    label->setAutoFillBackground(true);
    return label;
}

QWidget *QuellmoorGreyCellStyler::viewForHeaderInSection(CT_Section *section)
{
    // Every section gets a header, including one whose title is empty.
    return headerViewForTitle(section->title());
}

void QuellmoorGreyCellStyler::styleSearchBar(TableViewSearchBar *searchBar)
{
    // The same dark picture as the rows, so the bar matches the list below it.
    searchBar->setBackgroundImage(ReelcastImages::named(QStringLiteral("darkBackground.png")).stretchable(0, 4));
    searchBar->setSearchFieldBackgroundImage(
        ReelcastImages::named(QStringLiteral("searchBackground.png")).stretchable(20, 0));
    searchBar->setSearchTextPositionAdjustment(5);
}

void QuellmoorGreyCellStyler::tableDidReloadData(ClassyTable *table)
{
    // With no footer set, the table's footer is left as it is.
    if (!footer_)
        return;
    // Shown only while the count is above zero; when it drops to zero the footer is removed from
    // the table.
    table->setTableFooterView(table->numberOfSectionsIncludingHidden(false) > 0 ? footer_.data() : nullptr);
}
