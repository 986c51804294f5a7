#pragma once

#include "platform/ui/TableViewSearchBar.h"
#include "platform/ui/TableViewSearchController.h"
#include "platform/ui/LazyPagedScrollView.h"
#include "platform/ui/LazyPagedScrollViewDataSource.h"
#include "platform/ui/TableViewSearchDelegate.h"
#include "platform/ui/Toolbar.h"
#include "screens/shell/QSRotatingVC.h"

#include <QPointer>
#include <QVariantMap>
#include <memory>

// Walks the current helper's folders: one page per level of the folder path, side by side in a
// paged scroller (page 0 the top folder), so that going back a page goes up a level. A file picked
// here goes to the play options. Up one level: the up row, Backspace or Alt+Up; refresh: F5 or
// Ctrl+R. One per process. Main thread only.
class DirectoryView;

// Every page has its own search bar; one search controller at a time sits on the bar of the page
// shown. Losing the login pops the screen pushed over the browser.
class BrowseViewController : public QSRotatingVC, public LazyPagedScrollViewDataSource, public TableViewSearchDelegate
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static BrowseViewController &sharedInstance();
    static void resetForTesting();

    // The analytics flags of this visit: "usedHome", "usedDrives", "usedRefresh", "usedFavs".
    QVariantMap browseDict() const { return browseDict_; }
    LazyPagedScrollView *stepScroller() const { return stepScroller_; }
    Toolbar *toolbar() const { return toolbar_; }
    TableViewSearchController *searchController() const { return searchController_; }

    void home();
    void drives();
    void refresh();
    void bookmarks();
    void network();
    void dropbox();
    void done();
    void didPlay();
    void clearSearch();
    void directoryChanged();
    void authChanged();
    void goUp();
    // The one search controller moves onto the page's search bar.
    void configureSearchControllerForDirView(DirectoryView *page);

    QWidget *lPScrollViewNewView(LazyPagedScroller *scroller) override;
    void lPScrollViewUpdateView(LazyPagedScroller *scroller, QWidget *view, int page) override;
    void lPScrollViewSwitchedToPage(LazyPagedScroller *scroller, int page) override;

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BrowseViewController();
    // Pushes a screen onto the browser's own stack with the bar shown.
    void push(Screen *screen);

    QVariantMap browseDict_;
    QPointer<Toolbar> toolbar_;
    QPointer<LazyPagedScrollView> stepScroller_;
    QPointer<TableViewSearchController> searchController_;
    // Owns the login observer, which lives as long as the screen (its end ends the observer).
    std::unique_ptr<QObject> authObserver_;
};
