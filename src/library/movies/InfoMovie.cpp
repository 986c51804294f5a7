/*
 * An information-only movie row that keeps its title, details and icon as plain strings; the icon
 * starts as the information image.
 */
#include "library/movies/InfoMovie.h"

QS_DEFINE_LOGGING(InfoMovie, 7)

InfoMovie::InfoMovie()
    : imageString_(QStringLiteral("724-info.png"))
{
}

InfoMovie::~InfoMovie() = default;

QString InfoMovie::title()
{
    return title_;
}

void InfoMovie::setTitle(const QString &title)
{
    title_ = title;
}

QString InfoMovie::details()
{
    // Resynced on every read, so the second line shows exactly when details are non-null; an empty
    // but non-null text still counts.
    setDetailsAreImportant(!details_.isNull());
    return details_;
}

void InfoMovie::setDetails(const QString &details)
{
    details_ = details;
    setDetailsAreImportant(!details.isNull());
}

QString InfoMovie::imageString()
{
    return imageString_;
}

void InfoMovie::setImageString(const QString &imageString)
{
    imageString_ = imageString;
}

void InfoMovie::setAlert()
{
    setImageString(QStringLiteral("alert.png"));
}
