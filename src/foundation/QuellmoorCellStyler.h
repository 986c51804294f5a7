#pragma once

#include "foundation/CT_CellStyler.h"

#include <QPointer>
#include <QWidget>

// The standard look: rows on a stretched background image with white text, image headers with a
// small bold white title, and an optional footer shown while the table has sections.
class QuellmoorCellStyler : public CT_CellStyler
{
public:
    QuellmoorCellStyler();
    ~QuellmoorCellStyler() override;

    // Installs a new QuellmoorCellStyler on the table: no separators, clear background.
    static void styleClassyTable(ClassyTable *table);
    // The header of viewForHeaderInSection() for any text.
    static QWidget *headerViewForText(const QString &text);
    // The row background of styleAfterCreate() on any cell.
    static void setRowBackground(TableViewCell *cell);

    // Becomes the table's footer view (the table owns it from then on).
    QWidget *footer() const { return footer_; }
    void setFooter(QWidget *footer) { footer_ = footer; }

    void styleAfterCreate(TableViewCell *cell, CT_CellController *row) override;
    void styleBeforeDisplay(TableViewCell *cell, CT_CellController *row) override;
    QWidget *viewForHeaderInSection(CT_Section *section) override;
    void tableDidReloadData(ClassyTable *table) override;

private:
    QPointer<QWidget> footer_;
};
