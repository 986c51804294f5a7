#pragma once

#include "platform/ui/LazyPagedScrollView.h"
#include "platform/ui/LazyPagedScrollViewDataSource.h"
#include "platform/ui/Toolbar.h"
#include "screens/shell/QSRotatingVC.h"

#include <QPointer>
#include <QVariantMap>

// Walks the current helper's folders: one page per level of the folder path, side by side in a
// paged scroller (page 0 the top folder), so that going back a page goes up a level. A file picked
// here goes to the play options. Up one level: the up row, Backspace or Alt+Up; refresh: F5 or
// Ctrl+R. One per process. Main thread only.
class BrowseViewController : public QSRotatingVC, public LazyPagedScrollViewDataSource
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static BrowseViewController &sharedInstance();
    static void resetForTesting();

    // The analytics flags of this visit: "usedHome", "usedDrives", "usedRefresh", "usedFavs".
    QVariantMap browseDict() const { return browseDict_; }
    LazyPagedScrollView *stepScroller() const { return stepScroller_; }

    void home();
    void drives();
    void refresh();
    void done();
    void didPlay();
    void directoryChanged();
    void goUp();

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
    BrowseViewController() = default;

    QVariantMap browseDict_;
    QPointer<Toolbar> toolbar_;
    QPointer<LazyPagedScrollView> stepScroller_;
};
