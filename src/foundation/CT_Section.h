#pragma once

#include "platform/Logger.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class ClassyTable;
class CT_CellController;

// One section of a ClassyTable: an ordered list of rows it owns, a title (null: no header) and
// its visibility. Removing a row, or the section going, clears the rows' table.
class CT_Section
{
    QS_DECLARE_LOGGING
public:
    using Row = std::shared_ptr<CT_CellController>;

    CT_Section();
    ~CT_Section();
    CT_Section(const CT_Section &) = delete;
    CT_Section &operator=(const CT_Section &) = delete;

    // Every row, hidden ones included, in order.
    const QList<Row> &rows() const { return rows_; }
    QString title() const { return title_; }
    void setTitle(const QString &title);
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden);
    // NO hides the whole section while its table searches.
    bool shouldShowInSearch() const { return shouldShowInSearch_; }
    void setShouldShowInSearch(bool show);
    // The section's displayed number, set by the table just before a styler builds its header.
    int sectionIndex() const { return sectionIndex_; }
    void setSectionIndex(int index) { sectionIndex_ = index; }

    // "<CT_Section: 0x…> (<row descriptions>)".
    QString description() const;
    // Logs "section: <description>" at information level.
    void logStructure() const;

    // A row counts when it is not hidden and, while searching, matches the search.
    int numberOfRowsIncludingHidden(bool includingHidden, bool searching) const;
    // Null when there is no such row.
    Row cellControllerAtIndex(int index, bool includingHidden, bool searching) const;
    void addRow(const Row &row);
    // At that position of the full list (clamped to it).
    void addRow(const Row &row, int index);
    // Clears the row's table and removes it.
    void removeRow(const Row &row);
    // Sorts the full list by title in the platform's localised standard order.
    void sortRowsForIndex();

    // The table the section belongs to: told when what it shows changes.
    ClassyTable *table() const;
    void setTable(ClassyTable *table);
    // Clears every row's table (the section is leaving its table).
    void releaseRows();

private:
    void changed() const;

    QList<Row> rows_;
    QString title_;
    bool hidden_ = false;
    bool shouldShowInSearch_ = true;
    int sectionIndex_ = 0;
    QPointer<ClassyTable> table_;
};
