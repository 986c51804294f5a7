/*
 * Fills the drawer root's screen seams the way the application does for the movie-side screens.
 * Each seam hands back the application's shared screen, set up with the movies it was given. Help
 * pages are the exception: they are only recorded in helpPages and give null. The object installs
 * itself as the current HubScreens when made and uninstalls itself only if it is still current.
 * The TableReading helpers walk every section and row of a table, scrolling each row into view
 * before asking for its cell, so each row is read and tapped as it shows on screen.
 */
#include "support/MovieSideHubScreens.h"

#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "screens/MovieActionsViewController.h"
#include "screens/MovieListViewController.h"
#include "screens/NavigatorViewController.h"
#include "screens/NetworkLinkController.h"
#include "screens/TaggingViewController.h"

#include <QTest>

MovieSideHubScreens::MovieSideHubScreens()
{
    HubScreens::install(this);
}

MovieSideHubScreens::~MovieSideHubScreens()
{
    // Uninstalls only when no other instance has been installed since, so a later one stays
    // current.
    if (&HubScreens::current() == this)
        HubScreens::install(nullptr);
}

Screen *MovieSideHubScreens::makeNavigatorMenu()
{
    return new NavigatorViewController;
}

Screen *MovieSideHubScreens::movieList()
{
    return &MovieListViewController::sharedInstance();
}

Screen *MovieSideHubScreens::tagging(const QList<std::shared_ptr<Movie>> &movies)
{
    // The shared instance is reused by every call, so each call replaces the movies set by the one
    // before.
    TaggingViewController &screen = TaggingViewController::sharedInstance();
    screen.setMovies(movies);
    return &screen;
}

Screen *MovieSideHubScreens::movieActions(const std::shared_ptr<Movie> &movie)
{
    MovieActionsViewController &screen = MovieActionsViewController::sharedInstance();
    screen.setMovie(movie);
    return &screen;
}

Screen *MovieSideHubScreens::networkStreamPicker()
{
    return &NetworkLinkController::sharedInstance();
}

Screen *MovieSideHubScreens::helpPage(const QString &, const QString &resource, const QString &, const QString &)
{
    // Only the resource is kept, in request order; null means no help screen is made.
    helpPages << resource;
    return nullptr;
}

namespace TableReading {

QStringList rowTitles(ClassyTable *table)
{
    QStringList titles;
    for (int s = 0; s < table->numberOfSections(); ++s) {
        for (int r = 0; r < table->numberOfRowsInSection(s); ++r) {
            table->scrollToRowAtIndexPath(IndexPath(s, r), TableView::ScrollPosition::None, false);
            TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(s, r));
            // A row with no cell gives an empty title, so the list keeps one entry per row and
            // positions still match rows.
            titles << (cell ? cell->textLabel()->text() : QString());
        }
    }
    return titles;
}

TableViewCell *cellTitled(ClassyTable *table, const QString &title)
{
    for (int s = 0; s < table->numberOfSections(); ++s) {
        for (int r = 0; r < table->numberOfRowsInSection(s); ++r) {
            const IndexPath path(s, r);
            table->scrollToRowAtIndexPath(path, TableView::ScrollPosition::None, false);
            TableViewCell *cell = table->cellForRowAtIndexPath(path);
            if (cell && cell->textLabel()->text() == title)
                return cell;
        }
    }
    return nullptr;
}

bool tapRow(ClassyTable *table, const QString &title)
{
    TableViewCell *cell = cellTitled(table, title);
    if (!cell)
        return false;
    // The point is the cell's centre in the cell's own coordinates.
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    return true;
}

} // namespace TableReading
