#pragma once

#include "foundation/CT_CellStyler.h"

// The grouped look (computers list, set-up screen): each row's plate rounded where it starts or
// ends its section, clear cell backgrounds, and 50-point headers with white headline titles over
// the sections that have a title.
// Rows of other cells keep their looks. Main thread only.
class GroupStyler : public CT_CellStyler
{
public:
    static constexpr qreal HeaderHeight = 50;

    // The header for a title: a clear 320 x 50 view with the title inset 25 points each side.
    static QWidget *headerViewForTitle(const QString &title);

    void styleAfterCreate(TableViewCell *cell, CT_CellController *row) override;
    void styleBeforeDisplay(TableViewCell *cell, CT_CellController *row) override;
    // 50 points for a section with a title; none for one without, whose empty heading would only
    // stand as a bare band above its rows.
    std::optional<qreal> heightForHeaderInSection(CT_Section *section) override;
    QWidget *viewForHeaderInSection(CT_Section *section) override;
};
