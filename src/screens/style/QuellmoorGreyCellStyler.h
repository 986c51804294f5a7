#pragma once

#include "foundation/CT_CellStyler.h"

#include <QPointer>
#include <memory>

// The dark grey look (movie list, settings, internet streams): rows on the stretched
// "darkBackground.png" with white titles, grey-patterned headers with blue titles, a dark search
// bar, and an optional footer shown while the table has sections. Main thread only.
class QuellmoorGreyCellStyler : public CT_CellStyler
{
public:
    // Installs a new styler of this class on the table: no separators, clear background, headers
    // 34 points high.
    static std::shared_ptr<QuellmoorGreyCellStyler> styleClassyTable(ClassyTable *table);
    // The grey header for a title.
    static QWidget *headerViewForTitle(const QString &title);

    // Becomes the table's footer while the table has a section (the table shows it from then on).
    QWidget *footer() const { return footer_; }
    void setFooter(QWidget *footer) { footer_ = footer; }

    // Gives the cell the dark row background only when it has none yet.
    void styleAfterCreate(TableViewCell *cell, CT_CellController *row) override;
    void styleBeforeDisplay(TableViewCell *cell, CT_CellController *row) override;
    QWidget *viewForHeaderInSection(CT_Section *section) override;
    void styleSearchBar(TableViewSearchBar *searchBar) override;
    void tableDidReloadData(ClassyTable *table) override;

private:
    QPointer<QWidget> footer_;
};
