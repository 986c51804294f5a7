#pragma once

#include "screens/shell/HubScreens.h"

#include <QList>
#include <QStringList>

class ClassyTable;
class QSWindow;
class TableViewCell;

// The drawer root's seams filled as the application fills them for the movie-side screens (the
// navigator menu, the movie list, tagging, movie actions, internet streams), with the help pages it was asked for recorded.
// Installs itself for its lifetime.
class MovieSideHubScreens final : public HubScreens
{
public:
    MovieSideHubScreens();
    ~MovieSideHubScreens() override;

    Screen *makeNavigatorMenu() override;
    Screen *movieList() override;
    Screen *tagging(const QList<std::shared_ptr<Movie>> &movies) override;
    Screen *movieActions(const std::shared_ptr<Movie> &movie) override;
    Screen *networkStreamPicker() override;
    Screen *helpPage(const QString &translateUrl, const QString &resource, const QString &type,
                     const QString &directory) override;

    QStringList helpPages;
};

// Reading and tapping a table as a user sees it.
namespace TableReading {
// The titles of the rows on screen, section by section.
QStringList rowTitles(ClassyTable *table);
// The cell on screen whose title is that text; null when none.
TableViewCell *cellTitled(ClassyTable *table, const QString &title);
// A click in the middle of that row; false when there is no such row.
bool tapRow(ClassyTable *table, const QString &title);
} // namespace TableReading
