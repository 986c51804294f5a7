/*
 * Gives a ClassyTable its standard look through the CT_CellStyler hooks. styleClassyTable installs
 * a fresh styler, styleAfterCreate sets each new cell's row image and white text,
 * styleBeforeDisplay clears the label and cell backgrounds before a row shows, and
 * viewForHeaderInSection builds an image header from the section title. The static helpers let
 * other code reuse the row and header looks without a styler.
 */
#include "foundation/QuellmoorCellStyler.h"

#include "foundation/CT_Section.h"
#include "foundation/ClassyTable.h"
#include "platform/QsFormat.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <QHBoxLayout>

QuellmoorCellStyler::QuellmoorCellStyler() = default;

QuellmoorCellStyler::~QuellmoorCellStyler() = default;

void QuellmoorCellStyler::styleClassyTable(ClassyTable *table)
{
    // Each call installs a new styler, so a footer set on a styler the table had before is not
    // carried over.
    table->setStyler(std::make_shared<QuellmoorCellStyler>());
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    table->setBackgroundColor(QColor());
}

void QuellmoorCellStyler::setRowBackground(TableViewCell *cell)
{
    auto *background = new ImageView(Image::named(QStringLiteral("tableRowBackground.png")).stretchable(30, 0));
    cell->setBackgroundView(background);
    cell->textLabel()->setTextColor(Qt::white);
}

void QuellmoorCellStyler::styleAfterCreate(TableViewCell *cell, CT_CellController *)
{
    setRowBackground(cell);
    cell->detailTextLabel()->setTextColor(Qt::white);
}

void QuellmoorCellStyler::styleBeforeDisplay(TableViewCell *cell, CT_CellController *)
{
    // Clearing these backgrounds on every display lets the row image set in styleAfterCreate show
    // through the labels.
    cell->textLabel()->setBackgroundColor(QColor());
    cell->detailTextLabel()->setBackgroundColor(QColor());
    cell->setBackgroundColor(QColor());
}

QWidget *QuellmoorCellStyler::headerViewForText(const QString &text)
{
    auto *header = new ImageView(Image::named(QStringLiteral("tableHeader.png")).stretchable(2, 0));
    auto *label = new Label(header);
    // Alpha 0 makes the grey fill fully transparent, so only the header image shows behind the
    // title.
    label->setBackgroundColor(QColor::fromRgbF(0.6f, 0.6f, 0.6f, 0));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.6);
    label->setLineBreakMode(Label::LineBreakMode::TruncateHead);
    label->setTextColor(Qt::white);
    label->setFont(Fonts::boldSystemFont(12));
    // The leading spaces indent the title from the header's left edge; TruncateHead cuts the start
    // of a long title once shrinking to 0.6 is not enough.
    label->setText(qsFormat("      %@", text));
    // The label follows the header's size.
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    return header;
}

QWidget *QuellmoorCellStyler::viewForHeaderInSection(CT_Section *section)
{
    return headerViewForText(section->title());
}

void QuellmoorCellStyler::tableDidReloadData(ClassyTable *table)
{
    // Without a footer the table's footer view is left untouched.
    if (!footer_)
        return;
    // footer_ is a QPointer, so a footer widget that has been destroyed reads as null here and is
    // never reinstalled; with no sections counted the footer view is removed.
    table->setTableFooterView(table->numberOfSectionsIncludingHidden(false) > 0 ? footer_.data() : nullptr);
}
