/*
 * A tutorial row: deleting it records a synced flag under DeletedKey and shows a thank-you alert,
 * while playing it only shows an alert explaining it is no real movie.
 */
#include "library/movies/DeleteMeMovie.h"

#include "foundation/QSBlockAlertView.h"
#include "foundation/QSCloudDefaults.h"

QS_DEFINE_LOGGING(DeleteMeMovie, 7)

DeleteMeMovie::DeleteMeMovie()
{
    setTitle(localized("Delete Me!"));
    setDetails(localized("Tap on the edit button, or the info button to delete me"));
    setImageString(QStringLiteral("711-trash.png"));
}

DeleteMeMovie::~DeleteMeMovie() = default;

void DeleteMeMovie::deleteMovie()
{
    QSLogInfo("delete DeleteMeMovie");
    // Set through the cloud defaults before the alert, so the flag stands however the alert is
    // dismissed.
    QSCloudDefaults::setBool(true, DeletedKey);
    QSBlockAlertView::alertWithTitle(localized("Thank you."), localized("You can delete any movie this way."),
                                     localized("Ok"))
        ->show();
}

void DeleteMeMovie::playMovie()
{
    QSBlockAlertView::alertWithTitle(localized("Doh!"),
                                     localized("This isn't a real movie. It's just here to show you how to delete movies!"),
                                     localized("Ok"))
        ->show();
}
