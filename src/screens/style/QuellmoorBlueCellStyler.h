#pragma once

#include "foundation/CT_CellStyler.h"

#include <QPointer>
#include <memory>

// The blue look (drawer menu, tagging, movie actions, folder browser pages): rows on the stretched
// "tableRowBackground.png" with white texts, blue headers with white titles, a blue section
// index on a faint white strip, and an optional footer shown while the table has sections.
// Main thread only.
class QuellmoorBlueCellStyler : public CT_CellStyler
{
public:
    // Installs a new styler of this class on the table: no separators, clear background, headers
    // 34 points high, the index blue on white at 0.2 (0.5 while pressed).
    static std::shared_ptr<QuellmoorBlueCellStyler> styleClassyTable(ClassyTable *table);
    // The blue header for a title.
    static QWidget *headerViewForTitle(const QString &title);

    // Becomes the table's footer while the table has a section (the table shows it from then on).
    QWidget *footer() const { return footer_; }
    void setFooter(QWidget *footer) { footer_ = footer; }

    void styleAfterCreate(TableViewCell *cell, CT_CellController *row) override;
    void styleBeforeDisplay(TableViewCell *cell, CT_CellController *row) override;
    QWidget *viewForHeaderInSection(CT_Section *section) override;
    void tableDidReloadData(ClassyTable *table) override;

private:
    QPointer<QWidget> footer_;
};
