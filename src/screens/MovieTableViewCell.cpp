/*
 * Shows one movie in a table row and keeps it current. setMovie stores the movie, fills the cell
 * through updateWithMovieDetails and subscribes to the movie's info-changed notification, which
 * reruns that same update. The update writes the title, the optional detail, the image or a
 * spinner, the unwatched dot and the watched share into the contents view and the background
 * progress view. Leaving the superview clears the movie and with it the observation, and the
 * destructor removes any observation still left. Mouse handling claims left presses in the strip
 * right of the content view and, on a release still inside that strip, calls the row controller's
 * accessory action.
 */
#include "screens/MovieTableViewCell.h"

#include "foundation/CT_CellController.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSImageProgress.h"
#include "library/movies/Movie.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Spinner.h"
#include "screens/DotView.h"
#include "screens/MovieCellContents.h"
#include "screens/MovieCellProgressView.h"
#include "screens/style/ReelcastImages.h"
#include "screens/style/UIColorReelcast2Styling.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

MovieTableViewCell::MovieTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : CT_CheckboxTableViewCell(style, reuseIdentifier, parent)
    , backgroundProgress_(new QSImageProgress)
    , infoView_(new MovieCellContents(contentView()))
{
    backgroundProgress_->setBackgroundImage(ReelcastImages::named(QStringLiteral("darkBackground.png")).stretchable(0, 4));
    backgroundProgress_->setProgressImage(ReelcastImages::named(QStringLiteral("lightBackground.png")).stretchable(0, 4));
    // The progress view becomes the row's background, so the watched share is drawn behind the
    // contents.
    setBackgroundView(backgroundProgress_);
    // The contents draw the texts and the image: the standard ones stay empty and hidden.
    textLabel()->hide();
    detailTextLabel()->hide();
    imageView()->hide();
    infoView_->textLabel()->setTextColor(Qt::white);
    infoView_->detail2Label()->setTextColor(UIColorReelcast2Styling::greyReelcast());
}

MovieTableViewCell::~MovieTableViewCell()
{
    // setMovie registers with this cell as the observer, so removing by this drops any observation
    // still left and stops the lambda from reaching a destroyed cell.
    NSNotificationCenterQS::removeObserver(this);
}

void MovieTableViewCell::setMovie(std::shared_ptr<Movie> movie)
{
    movie_ = std::move(movie);
    // The old movie's observation is dropped first, so a new or null movie never gets updates
    // meant for the previous one. Setting the same movie twice also leaves a single observer, not
    // two.
    NSNotificationCenterQS::removeObserver(this);
    if (!movie_)
        return;
    updateWithMovieDetails();
    // The last argument limits the observation to notifications posted by this movie object. The
    // lambda captures the raw this, so the removals in the destructor and in setMovie keep it from
    // outliving the cell.
    NotificationCenter::defaultCenter().addObserver(
        this, InfoChangedNotification, [this](const Notification &) { updateWithMovieDetails(); }, movie_.get());
}

void MovieTableViewCell::layoutSubviews()
{
    CT_CheckboxTableViewCell::layoutSubviews();
    // The contents start where the row's content does: right of the check box while editing.
    const int indent = int(std::lround(contentIndent()));
    const QRect area = contentView()->rect();
    infoView_->setGeometry(area.adjusted(std::min(indent, area.width()), 0, 0, 0));
}

void MovieTableViewCell::willMoveToSuperview(QWidget *superview)
{
    CT_CheckboxTableViewCell::willMoveToSuperview(superview);
    if (!superview)
        setMovie(nullptr);
}

Spinner *MovieTableViewCell::activity()
{
    // Created on first need as a child of the image view, so it is placed in that view's
    // coordinates and deleted with it. Each call restarts the animation.
    if (!storedActivityView_)
        storedActivityView_ = new Spinner(Spinner::Style::White, infoView_->imageView());
    storedActivityView_->startAnimating();
    return storedActivityView_;
}

void MovieTableViewCell::updateWithMovieDetails()
{
    if (!movie_)
        return;
    infoView_->textLabel()->setText(movie_->title());
    // Making the details is what tells most movies whether they matter: ask for them first.
    const QString details = movie_->details();
    // Details that do not matter leave the second line empty rather than hidden.
    infoView_->detail2Label()->setText(movie_->detailsAreImportant() ? details : QString());
    ImageView *image = infoView_->imageView();
    // The activity image keeps a blank picture in place while the spinner turns centred over it.
    // For example, a 60x40 image and a 20x20 spinner put the spinner at (20, 10).
    if (movie_->imageString() == Movie::ActivityImage) {
        image->setImage(Image::named(QStringLiteral("smallBlank.png")));
        Spinner *spinner = activity();
        spinner->adjustSize();
        spinner->move((image->width() - spinner->width()) / 2, (image->height() - spinner->height()) / 2);
        spinner->show();
    } else {
        // Only a spinner that already exists is stopped; a movie that was never in the activity
        // state never creates one.
        if (storedActivityView_) {
            storedActivityView_->stopAnimating();
            storedActivityView_->hide();
        }
        image->setImage(Image::named(movie_->imageString()));
    }
    infoView_->textLabel()->setShowBlueDot(!movie_->hasBeenWatched());
    backgroundProgress_->setProgress(movie_->percentageWatched());
    infoView_->progressView()->updateWithMovie(movie_.get());
    // The dot, the texts and the progress strip may have changed size, so the contents recompute
    // their layout.
    infoView_->updateConstraints();
}

bool MovieTableViewCell::isInAccessoryStrip(const QPoint &pos) const
{
    // Right of the content is the accessory's strip. The detail button itself is a child and
    // answers its own clicks.
    return !isEditing() && rect().contains(pos) && pos.x() > contentView()->geometry().right();
}

void MovieTableViewCell::mousePressEvent(QMouseEvent *event)
{
    // The press is remembered so that the release decides. Only left presses in the strip are
    // taken; all other presses, including every press while editing, go to the base cell.
    stripPressed_ = event->button() == Qt::LeftButton && isInAccessoryStrip(event->position().toPoint());
    if (stripPressed_) {
        event->accept();
        return;
    }
    CT_CheckboxTableViewCell::mousePressEvent(event);
}

void MovieTableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    // A release counts only when its press started in the strip; any other release goes to the
    // base class.
    if (event->button() == Qt::LeftButton && stripPressed_) {
        stripPressed_ = false;
        event->accept();
        // The whole strip opens the movie's actions, once the button is let go over it.
        if (isInAccessoryStrip(event->position().toPoint())) {
            // Without a cell controller the release is still accepted, but nothing happens.
            if (const std::shared_ptr<CT_CellController> row = cellController())
                row->accessoryButtonTapped();
        }
        return;
    }
    CT_CheckboxTableViewCell::mouseReleaseEvent(event);
}
