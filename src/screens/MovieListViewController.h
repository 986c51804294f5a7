#pragma once

#include "platform/ui/RefreshControl.h"
#include "library/movies/NoMoviesInfoMovieDelegate.h"
#include "platform/Logger.h"
#include "screens/shell/QSRotatingVC.h"
#include "platform/ui/TableViewSearchDelegate.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

class BarButtonItem;
class Button;
class CT_CellController;
class CheckBox;
class ClassyTable;
class ConstraintTitleView;
class Label;
class Movie;
class MovieCellController;
class NSTimerQSBlockTimer;
class SegmentedBar;
class TableViewCell;
class Toolbar;

// The movies of the current source (a helper, or this computer): the helper's list asked for
// every 2 s while shown, the movie controller's sections, the connection state as an information
// row, the ways to add a movie, and an editing mode to tag, copy or delete several movies.
// A click plays a movie; the row's detail button opens its actions. One per process; main thread.
class MovieListViewController : public QSRotatingVC, public NoMoviesInfoMovieDelegate, public TableViewSearchDelegate
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString RestartAutopausedNotification = QStringLiteral("QS_NotifRestartAutopausedDownloads");
    static inline const QString RemoteAuthChangedNotification = QStringLiteral("QS_RemoteAuthChanged");
    static inline const QString RemoteStatusChangedNotification = QStringLiteral("QS_RemoteStatusChanged");
    static inline const QString HideDrawersNotification = QStringLiteral("QS_HideDrawersNotification");
    static inline const QString DidEnterBackgroundNotification = QStringLiteral("UIApplicationDidEnterBackgroundNotification");
    static inline const QString WillEnterForegroundNotification = QStringLiteral("UIApplicationWillEnterForegroundNotification");
    static constexpr double RefreshSeconds = 2.0;
    static constexpr double PullToRefreshSeconds = 5.0;
    static constexpr int RowHeight = 55;

    // What this screen asks of the drawer root and of screens others build, installed at start-up:
    // the login screen and the folder browser (each presented from the main stack in a stack of
    // its own); the computers list with its help on connecting; the Dropbox import; the internet
    // stream picker; the tagging screen for movies; the menu button back as the left bar button.
    struct Routes
    {
        std::function<void()> login;
        std::function<void()> browser;
        std::function<void()> connectToComputer;
        std::function<void()> dropbox;
        std::function<void()> streamPicker;
        std::function<void(const QList<std::shared_ptr<Movie>> &movies)> tags;
        std::function<void(Screen *screen, bool animated)> menuButton;
    };
    static void setRoutes(Routes routes);
    // The routes the drawer root answers (all but the login screen, the folder browser and the
    // computers list's help), keeping login and browser as installed.
    static void installHubRoutes();

    static MovieListViewController &sharedInstance();
    static void resetForTesting();
    ~MovieListViewController() override;

    // The add-a-movie action.
    void browse() override;
    void switchToMainListInEditingMode() override;
    void localBrowse();
    void refresh(bool forceUpdate = false);
    // After a pull on the table: a forced refresh, then 5 s later the spinner stops, the table is
    // rebuilt and the background copies are reset.
    void pullToRefresh();
    void redrawTable();
    void updateStatus();
    void authChanged();
    void initialiseStructure();
    void startRefreshTimer();
    void stopRefreshTimer();
    void showToolbar(bool show, bool animated);
    void setEditing(bool editing, bool animated) override;
    void selectAll();
    void deselectAll();
    void tagSelected();
    void copySelected();
    void deleteSelected();
    void showNoSelectionWarning();
    QList<std::shared_ptr<CT_CellController>> cellControllersWithMoviesInSet(const QSet<Movie *> &movies) const;
    void playMovie(const std::shared_ptr<Movie> &movie);
    void showActionsFromController(const std::shared_ptr<CT_CellController> &row);
    void firewall();
    // The drawers opened (true) or closed.
    void drawersChanged(bool opened);

    // ---- what the screen shows
    ClassyTable *table() const { return table_; }
    Button *addButton() const { return addButton_; }
    SegmentedBar *actionsSegment() const { return actionsSegment_; }
    CheckBox *editCheckbox() const { return editCheckbox_; }
    Toolbar *toolbar() const { return toolbar_; }
    ConstraintTitleView *titleView() const { return titleView_; }
    // Drag-to-refresh on the table (also F5 and Ctrl+R).
    RefreshControl *refreshControl() const { return refreshControl_; }
    bool refreshTimerRunning() const;

    // ---- search
    void searchWillBegin(TableViewSearchController *controller) override;
    void searchDidEnd(TableViewSearchController *controller) override;

    // A turn of the window redraws the rows.
    void qs_animateToOrientationLandscape(bool landscape) override;

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    MovieListViewController();
    void addObservers();
    // A screen presented over the list sends it away (its refresh and observers stop), and its
    // going brings the list back.
    void presentationsChanged();
    void layoutBottom();
    bool eventFilter(QObject *watched, QEvent *event) override;

    ClassyTable *table_ = nullptr;
    std::shared_ptr<NSTimerQSBlockTimer> refreshTimer_;
    Button *addButton_ = nullptr;
    Label *addLabel_ = nullptr;
    SegmentedBar *actionsSegment_ = nullptr;
    CheckBox *editCheckbox_ = nullptr;
    BarButtonItem *editCheckboxItem_ = nullptr;
    Toolbar *toolbar_ = nullptr;
    QPointer<TableViewCell> highlightedCell_;
    ConstraintTitleView *titleView_ = nullptr;
    QPointer<RefreshControl> refreshControl_;
    // The list went away for a screen presented over it and comes back when it goes.
    bool awayForPresentation_ = false;
    // Owns the observers installed while the screen is shown.
    std::unique_ptr<QObject> observers_;
    // The movie rows of the last build, by section title and movie: a movie still listed in its
    // section keeps its row, so that a refresh that changed one job does not remake thousands.
    QHash<std::pair<QString, const Movie *>, std::shared_ptr<MovieCellController>> movieRows_;
};
