/*
 * Builds the action menu for one movie in a single shared screen. Each showing clears the table
 * and adds one row for each entry of a fixed list whose key appears in the movie's
 * supportedActions, in list order. Row taps run closures that hold the screen through a QPointer
 * and the movie through a weak_ptr, so a tap after either is gone does nothing. Most taps close
 * the hub's drawers and popovers, and settings and debug info wait for that close to finish.
 * setMovie must come before the screen shows, since rows are built from movie_ in viewWillAppear.
 */
#include "screens/MovieActionsViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/UIViewControllerQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/movies/Movie.h"
#include "platform/DeviceProfile.h"
#include "platform/QsFormat.h"
#include "platform/ui/View.h"
#include "screens/ParamsViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/style/QuellmoorBlueCellStyler.h"
#include "screens/style/UIViewReelcastStyling.h"


QS_DEFINE_LOGGING(MovieActionsViewController, 7)

namespace {
// The screen is held by pointer so resetForTesting can delete it and the next sharedInstance
// builds a fresh one.
MovieActionsViewController *&instance()
{
    static MovieActionsViewController *screen = nullptr;
    return screen;
}

HubController &hub()
{
    return HubController::sharedInstance();
}
} // namespace

// Created on the first call; the same object is returned until resetForTesting.
MovieActionsViewController &MovieActionsViewController::sharedInstance()
{
    if (!instance())
        instance() = new MovieActionsViewController;
    return *instance();
}

// Deletes the screen and clears the pointer; a reference taken from sharedInstance before this
// must not be used after it.
void MovieActionsViewController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

// The root gets the blue background and a plain table that fills it, styled by the blue cell
// styler.
void MovieActionsViewController::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewReelcastStyling::qsSetBlueBackground(root);
    table_ = ClassyTable::fillingView(root, TableView::Style::Plain);
    QuellmoorBlueCellStyler::styleClassyTable(table_);
}

void MovieActionsViewController::viewDidLoad()
{
    QSRotatingVC::viewDidLoad();
    setTitle(QStringLiteral("Actions"));
    table_->setRowHeight(rowHeight);
}

void MovieActionsViewController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("MovieActionsViewController"));
    // The title follows the movie set since the last showing; with no movie it keeps whatever text
    // it had.
    if (movie_)
        setTitle(movie_->title());
    // Rows are rebuilt at every showing, so a new movie from setMovie or a change in what it
    // supports shows up here.
    initialiseStructure();
}

void MovieActionsViewController::viewDidAppear(bool animated)
{
    QSRotatingVC::viewDidAppear(animated);
    // Sized only after the rows exist: popoverWidth wide and as tall as the table's content, so
    // the popover grows with the number of supported actions.
    UIViewControllerQS::qsSetContentSizeForViewInPopover(this, QSize(popoverWidth, int(table_->contentHeight())));
}

void MovieActionsViewController::initialiseStructure()
{
    // Touching view() loads the view first, so table_ exists even when this runs before the screen
    // has shown.
    view();
    // One untitled section is always added, so even an empty menu has a section to reload.
    table_->clearContents();
    table_->addSection(QString());
    // With no movie the menu is that empty section and nothing else.
    if (!movie_) {
        table_->reloadData();
        return;
    }
    // Taps keep only weak holds on the screen and the movie, so a row kept by the table neither
    // keeps them alive nor calls into them once they are gone.
    QPointer<MovieActionsViewController> self(this);
    const std::weak_ptr<Movie> weakMovie = movie_;
    // Every row is a copy of this template, which carries the row height.
    auto template_ = CT_CellController::create();
    template_->setHeight(rowHeight);

    struct Action
    {
        QString key;
        QString title;
        QString image;
        QString selectedImage;
        std::function<void()> tap;
    };
    // Wraps an action so the hub's drawers and popovers close before it runs.
    auto hideThen = [](std::function<void()> then) {
        return [then = std::move(then)] {
            hub().hideDrawersAndPopovers();
            then();
        };
    };
    // Turns a Movie member function into a tap that runs it only while the movie still exists.
    auto onMovie = [weakMovie](void (Movie::*action)()) {
        return [weakMovie, action] {
            if (auto movie = weakMovie.lock())
                (movie.get()->*action)();
        };
    };
    // Same as onMovie for this screen's own members, guarded by the QPointer.
    auto onSelf = [self](void (MovieActionsViewController::*action)()) {
        return [self, action] {
            if (self)
                (self.data()->*action)();
        };
    };
    // List order is the order rows appear; entries the movie does not support are skipped below.
    // The Info row's title is the movie's quality text, read now, and it opens the settings like
    // the row above it.
    const QList<Action> actions{
        {Movie::ActionPlay, QStringLiteral("Play movie"),
         QStringLiteral("1241-play.png"), QStringLiteral("1241-play-selected.png"),
         onSelf(&MovieActionsViewController::playMovie)},
        {Movie::ActionPlayInVLC, QStringLiteral("Play movie with VLC"),
         QStringLiteral("1241-play.png"), QStringLiteral("1241-play-selected.png"),
         onSelf(&MovieActionsViewController::playMovieInVLC)},
        {Movie::ActionPlayDBStream, QStringLiteral("Stream from Dropbox"),
         QStringLiteral("1258-dropbox.png"), QStringLiteral("1258-dropbox-selected.png"),
         onMovie(&Movie::playDropboxStream)},
        {Movie::ActionPauseDownload, QStringLiteral("Pause download"),
         QStringLiteral("1242-pause.png"), QStringLiteral("1242-pause-selected.png"),
         [pause = onMovie(&Movie::pauseDownload)] {
             // Pause and restart act on the movie first and close the drawers after, the reverse
             // of hideThen's order.
             pause();
             hub().hideDrawersAndPopovers();
         }},
        {Movie::ActionRestartDownload, QStringLiteral("Restart download"),
         QStringLiteral("703-download.png"), QStringLiteral("703-download-selected.png"),
         [restart = onMovie(&Movie::restartDownload)] {
             restart();
             hub().hideDrawersAndPopovers();
         }},
        {Movie::ActionCopy, qsFormat("%@ %@", QStringLiteral("Copy movie to"), DeviceProfile::sharedInstance().model()),
         QStringLiteral("703-download.png"), QStringLiteral("703-download-selected.png"),
         onSelf(&MovieActionsViewController::copyMovie)},
        {Movie::ActionRename, QStringLiteral("Rename"),
         QStringLiteral("704-compose.png"), QStringLiteral("704-compose-selected.png"),
         hideThen(onMovie(&Movie::rename))},
        {Movie::ActionEditTags, QStringLiteral("Edit tags"),
         QStringLiteral("909-tags.png"), QStringLiteral("909-tags-selected.png"),
         [weakMovie] {
             // Edit tags hands the hub a one-movie list and does not close the drawers itself.
             if (auto movie = weakMovie.lock())
                 hub().showTagsForMovies({movie});
         }},
        {Movie::ActionDelete, QStringLiteral("Delete movie"),
         QStringLiteral("711-trash.png"), QStringLiteral("711-trash-selected.png"),
         onSelf(&MovieActionsViewController::confirmDelete)},
        {Movie::ActionSettings, QStringLiteral("See movie settings"),
         QStringLiteral("999-contact-card-2.png"), QStringLiteral("999-contact-card-2-selected.png"),
         onSelf(&MovieActionsViewController::seeSettings)},
        {Movie::ActionInfo, movie_->qualityInfo(),
         QStringLiteral("724-info.png"), QStringLiteral("724-info-selected.png"),
         onSelf(&MovieActionsViewController::seeSettings)},
        {Movie::ActionDebug, QStringLiteral("send debug info"),
         QStringLiteral("730-envelope.png"), QStringLiteral("730-envelope-selected.png"),
         onSelf(&MovieActionsViewController::sendDebugInfo)},
    };
    // Matched by key string; each list entry is visited once, so a key repeated in
    // supportedActions still gives one row, and a key not in the list gives none.
    const QStringList supported = movie_->supportedActions();
    for (const Action &action : actions) {
        if (!supported.contains(action.key))
            continue;
        // A fresh copy for each row, so setting its title, images and tap changes no other row.
        auto row = template_->copy();
        row->setTitle(action.title);
        row->setLeftImageName(action.image);
        row->setLeftImageSelectedName(action.selectedImage);
        row->setTapBlock(action.tap);
        table_->addRow(row);
    }
    // Reloaded once, after all rows are in.
    table_->reloadData();
}

// The drawers close even when there is no movie to play.
void MovieActionsViewController::playMovie()
{
    hub().hideDrawersAndPopovers();
    if (movie_)
        movie_->play();
}

void MovieActionsViewController::playMovieInVLC()
{
    hub().hideDrawersAndPopovers();
    if (!movie_)
        return;
    // The VLC flag is set on the movie before play is asked for.
    movie_->setPlayWithVLC(true);
    movie_->play();
}

void MovieActionsViewController::copyMovie()
{
    hub().hideDrawersAndPopovers();
    // The copy is started from the top screen of the hub's main stack, not from this menu.
    if (movie_)
        movie_->copyToDeviceFromViewController(hub().mainNavController()->topViewController());
}

// Nothing closes while the alert is up: only the Delete button closes the drawers, and the movie
// is locked at that moment, so a movie released meanwhile is not deleted.
void MovieActionsViewController::confirmDelete()
{
    if (!movie_)
        return;
    auto alert = QSBlockAlertView::alertWithTitle(QStringLiteral("Delete movie"), movie_->title(), QStringLiteral("Cancel"));
    const std::weak_ptr<Movie> weakMovie = movie_;
    alert->addButtonWithTitle(QStringLiteral("Delete"), [weakMovie] {
        hub().hideDrawersAndPopovers();
        if (auto movie = weakMovie.lock())
            movie->deleteMovie();
    });
    alert->show();
}

// The settings screen is pushed only once the drawers and popovers have finished closing; if the
// factory's navigation controller is not a QSNavigationController nothing is pushed, and a movie
// gone by then is passed on as null.
void MovieActionsViewController::seeSettings()
{
    const std::weak_ptr<Movie> weakMovie = movie_;
    hub().hideDrawersAndPopoversWithCompletion([weakMovie](bool) {
        auto *stack = qobject_cast<QSNavigationController *>(CentralAccessFactory::sharedFactory().navController());
        if (!stack)
            return;
        ParamsViewController &params = ParamsViewController::sharedInstance();
        params.setMovie(weakMovie.lock());
        stack->pushViewController(&params, true, 1);
    });
}

// Sent only after the drawers close, from the factory's navigation controller; a movie gone by
// then sends nothing.
void MovieActionsViewController::sendDebugInfo()
{
    const std::weak_ptr<Movie> weakMovie = movie_;
    hub().hideDrawersAndPopoversWithCompletion([weakMovie](bool) {
        if (auto movie = weakMovie.lock())
            movie->sendDebugInfoFromVC(CentralAccessFactory::sharedFactory().navController());
    });
}
