/*
 * Holds one section's ordered rows and asks its table to rebuild its structure whenever the rows,
 * the title or the visibility change. Lookups either use the full list or count only rows that
 * pass counts(), so index i means the i-th row passing that filter. The table is held through a
 * QPointer, so changes made after the table is gone notify nobody. Rows lose their table owner
 * when removed, when released, and when the section is destroyed.
 */
#include "foundation/CT_Section.h"

#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"

#include <algorithm>

QS_DEFINE_LOGGING(CT_Section, 7)

namespace {
// includingHidden overrides everything; otherwise a hidden row never counts, and while searching a
// row must also want to show in search. E.g. a row that is not hidden but has shouldShowInSearch
// false counts except while searching.
bool counts(const CT_CellController &row, bool includingHidden, bool searching)
{
    return includingHidden || (!row.hidden() && (!searching || row.shouldShowInSearch()));
}
} // namespace

CT_Section::CT_Section() = default;

CT_Section::~CT_Section()
{
    // Rows are shared and may live on elsewhere, so their table owner is cleared here.
    for (const Row &row : rows_)
        row->setClassyTableOwner(nullptr);
}

void CT_Section::setTitle(const QString &title)
{
    title_ = title;
    changed();
}

void CT_Section::setHidden(bool hidden)
{
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    changed();
}

void CT_Section::setShouldShowInSearch(bool show)
{
    if (show == shouldShowInSearch_)
        return;
    shouldShowInSearch_ = show;
    changed();
}

QString CT_Section::description() const
{
    QStringList rows;
    for (const Row &row : rows_)
        rows.append(row->description());
    return qsFormat("%@ %@", QStringLiteral("<CT_Section: 0x%1>").arg(quintptr(this), 0, 16),
                    QStringLiteral("(%1)").arg(rows.join(QStringLiteral(",\n"))));
}

void CT_Section::logStructure() const
{
    // Whatever the class level: it is asked for.
    Logger::logAlways(LogFlagInfo, __FILE__, __func__, __LINE__, qsFormat("section: %@", description()));
}

int CT_Section::numberOfRowsIncludingHidden(bool includingHidden, bool searching) const
{
    if (includingHidden)
        return int(rows_.size());
    // Uses the same filter as cellControllerAtIndex, so every index from 0 to count − 1 resolves
    // to a row.
    return int(std::count_if(rows_.begin(), rows_.end(),
                             [&](const Row &row) { return counts(*row, false, searching); }));
}

CT_Section::Row CT_Section::cellControllerAtIndex(int index, bool includingHidden, bool searching) const
{
    if (index < 0)
        return nullptr;
    if (includingHidden)
        return index < rows_.size() ? rows_.at(index) : nullptr;
    // Counts only passing rows; e.g. with A (hidden), B, C and no search, index 1 gives C, and
    // index 2 gives null.
    int seen = 0;
    for (const Row &row : rows_) {
        if (!counts(*row, false, searching))
            continue;
        if (seen++ == index)
            return row;
    }
    return nullptr;
}

void CT_Section::addRow(const Row &row)
{
    if (!row)
        return;
    rows_.append(row);
    changed();
}

void CT_Section::addRow(const Row &row, int index)
{
    if (!row)
        return;
    // Clamped to the list: −3 inserts at the front, 99 appends.
    rows_.insert(std::clamp<qsizetype>(index, 0, rows_.size()), row);
    changed();
}

void CT_Section::removeRow(const Row &row)
{
    if (!row)
        return;
    const Row held = row; // the caller's reference may be the list's own
    held->setClassyTableOwner(nullptr);
    // removeAll drops every occurrence, so a row added twice leaves entirely.
    rows_.removeAll(held);
    changed();
}

void CT_Section::sortRowsForIndex()
{
    // stable_sort keeps rows that compare equal in their current order.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const Row &a, const Row &b) { return a->compareForIndex(*b) < 0; });
    changed();
}

ClassyTable *CT_Section::table() const
{
    return table_.data();
}

void CT_Section::setTable(ClassyTable *table)
{
    // The QPointer turns null by itself when the table is destroyed.
    table_ = table;
}

void CT_Section::releaseRows()
{
    // The rows stay in the list; only their owner is cleared.
    for (const Row &row : rows_)
        row->setClassyTableOwner(nullptr);
}

void CT_Section::changed() const
{
    // Without a table, nothing is notified.
    if (table_)
        table_->invalidateStructure();
}
