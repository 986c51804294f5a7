#include "screens/MovieCellController.h"

#include "foundation/CheckBox.h"
#include "foundation/NSNotificationCenterQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/movies/Movie.h"
#include "platform/MainThread.h"
#include "screens/style/CheckBoxReelcastStyling.h"
#include "screens/MovieTableViewCell.h"

namespace {
// The helper is public and has not let us in: its movies offer no actions.
constexpr int publicNotAuthorised = 2;
} // namespace

MovieCellController::MovieCellController()
    : observer_(std::make_unique<QObject>())
{
}

MovieCellController::~MovieCellController()
{
    NSNotificationCenterQS::removeObserver(observer_.get());
}

std::shared_ptr<MovieCellController> MovieCellController::create()
{
    return std::make_shared<MovieCellController>();
}

std::shared_ptr<CT_CellController> MovieCellController::makeInstance() const
{
    return std::make_shared<MovieCellController>();
}

void MovieCellController::setMovie(std::shared_ptr<Movie> movie)
{
    movie_ = std::move(movie);
    setTitle(movie_ ? movie_->title() : QString());
    // A helper's movie and this computer's copy of it share their id, not their kind.
    const QString id = movie_ ? movie_->serverIdOrHash() : QString();
    identity_ = id.isNull() ? QString() : QLatin1String(movie_->metaObject()->className()) + QLatin1Char(':') + id;
    setSelected(movie_ && movie_->selected());
    setCheckboxBlock([weak = weakRef()](bool selected) {
        if (const std::shared_ptr<CT_CellController> row = weak.lock()) {
            if (const std::shared_ptr<Movie> shown = static_cast<MovieCellController *>(row.get())->movie())
                shown->setSelected(selected);
        }
    });
    // Deleting the row deletes the movie (the row is out of the table by then).
    setDeleteBlock([weak = weakRef()] {
        if (const std::shared_ptr<CT_CellController> row = weak.lock()) {
            if (const std::shared_ptr<Movie> shown = static_cast<MovieCellController *>(row.get())->movie())
                shown->deleteMovie();
        }
    });
    NSNotificationCenterQS::removeObserver(observer_.get());
    if (!movie_)
        return;
    NotificationCenter::defaultCenter().addObserver(
        observer_.get(), Movie::SelectionChangedNotification,
        [weak = weakRef()](const Notification &) {
            if (const std::shared_ptr<CT_CellController> row = weak.lock())
                static_cast<MovieCellController *>(row.get())->movieSelectionChanged();
        },
        movie_.get());
}

void MovieCellController::movieSelectionChanged()
{
    if (!movie_)
        return;
    setSelected(movie_->selected());
    checkbox()->setSelected(selected());
}

void MovieCellController::movieInfoChanged()
{
    redrawWithRowAnimation(TableView::RowAnimation::None);
}

std::shared_ptr<CheckBox> MovieCellController::makeCheckbox()
{
    return CheckBoxReelcastStyling::blueCheckbox();
}

TableViewCell *MovieCellController::makeNewCellWithIdentifier(const QString &identifier)
{
    auto *cell = new MovieTableViewCell(style(), identifier);
    cell->setCheckbox(checkbox());
    return cell;
}

TableViewCell *MovieCellController::cell()
{
    TableViewCell *made = CT_CheckboxCellController::cell();
    if (auto *movieCell = qobject_cast<MovieTableViewCell *>(made))
        movieCell->setMovie(movie_);
    return made;
}

void MovieCellController::willDisplayCell(TableViewCell *cell)
{
    CT_CheckboxCellController::willDisplayCell(cell);
    const std::shared_ptr<Remote> remote = CentralAccessFactory::sharedFactory().currentRemote();
    const bool actions = movie_ && !movie_->supportedActions().isEmpty();
    // Every movie with actions offers them, whatever the row was made with (a saved remote and
    // this computer included), except on a public helper that has not let us in.
    const bool allowed = !remote || remote->publicModeState() != publicNotAuthorised;
    cell->setAccessoryType(allowed && actions ? TableViewCell::AccessoryType::DetailDisclosureButton
                                              : TableViewCell::AccessoryType::None);
    checkbox()->setEnabled(movie_ && movie_->canBeSelected());
}
