/*
 * A movie row that shows help texts instead of a movie, with a title, a second line and a tap
 * action chosen by the filter the shared MovieController applies. Each call reads the filter
 * again, so the row follows filter changes without being rebuilt. Tapping it under the tag or
 * local filter switches the main list into editing mode and shows an alert explaining the next
 * step; under the all or recent filter it asks the delegate to browse. The delegate may be unset;
 * the matching step is then skipped, but the alert is still shown.
 */
#include "library/movies/NoMoviesInfoMovie.h"

#include "foundation/QSBlockAlertView.h"
#include "library/controller/MovieController.h"
#include "library/movies/NoMoviesInfoMovieDelegate.h"

QS_DEFINE_LOGGING(NoMoviesInfoMovie, 7)

NoMoviesInfoMovie::NoMoviesInfoMovie()
{
    setAlert();
}

NoMoviesInfoMovie::~NoMoviesInfoMovie() = default;

int NoMoviesInfoMovie::filter()
{
    return MovieController::sharedInstance().movieTypesToShow();
}

QString NoMoviesInfoMovie::title()
{
    switch (filter()) {
    case MovieController::FilterTag:
        return localized("You can organise movies with multiple tags");
    case MovieController::FilterLocal:
        return localized("You can copy movies to this device to watch when you are away from home");
    case MovieController::FilterAll:
    case MovieController::FilterRecent: {
        QString text = localized("(No movies yet)");
        // The surrounding parentheses are stripped, so "(No movies yet)" becomes "No movies yet";
        // a translation without them is kept as it is.
        if (text.startsWith(QLatin1Char('(')))
            text.remove(0, 1);
        if (text.endsWith(QLatin1Char(')')))
            text.chop(1);
        return text;
    }
    default:
        return {};
    }
}

QString NoMoviesInfoMovie::details()
{
    QString text;
    switch (filter()) {
    case MovieController::FilterTag:
        text = localized("tap to select movies to tag");
        break;
    case MovieController::FilterLocal:
        text = localized("tap to select movies to copy");
        break;
    case MovieController::FilterAll:
    case MovieController::FilterRecent:
        text = localized("Tap on the 'Add a movie' button to get started");
        break;
    default:
        break;
    }
    // Only the known filters give text, so the flag is true for them and false otherwise; this
    // override never runs baseDetails, so no watched or length text appears.
    setDetailsAreImportant(!text.isNull());
    return text;
}

void NoMoviesInfoMovie::playMovie()
{
    const int f = filter();
    switch (f) {
    case MovieController::FilterTag:
    case MovieController::FilterLocal:
        if (delegate_)
            delegate_->switchToMainListInEditingMode();
        // Both filters use the same alert title and differ only in the message.
        QSBlockAlertView::alertWithTitle(
            localized("Tag"),
            f == MovieController::FilterTag
                ? localized("Select movies to tag, then tap on the 'Tag' button at the top of the screen")
                : localized("Select movies to copy, then tap on the 'Copy' button at the top of the screen"),
            localized("Ok"))
            ->show();
        break;
    case MovieController::FilterAll:
    case MovieController::FilterRecent:
        if (delegate_)
            delegate_->browse();
        break;
    // Any other filter does nothing on tap.
    default:
        break;
    }
}
