#include "library/movies/InfoMovie.h"

#include <QMutexLocker>

QS_DEFINE_LOGGING(InfoMovie, 7)

InfoMovie::InfoMovie()
    : imageString_(QStringLiteral("724-info.png"))
{
}

InfoMovie::~InfoMovie() = default;

QString InfoMovie::title()
{
    QMutexLocker locker(&lock_);
    return title_;
}

void InfoMovie::setTitle(const QString &title)
{
    QMutexLocker locker(&lock_);
    title_ = title;
}

QString InfoMovie::details()
{
    QString details;
    {
        QMutexLocker locker(&lock_);
        details = details_;
    }
    setDetailsAreImportant(!details.isNull());
    return details;
}

void InfoMovie::setDetails(const QString &details)
{
    {
        QMutexLocker locker(&lock_);
        details_ = details;
    }
    setDetailsAreImportant(!details.isNull());
}

QString InfoMovie::imageString()
{
    QMutexLocker locker(&lock_);
    return imageString_;
}

void InfoMovie::setImageString(const QString &imageString)
{
    QMutexLocker locker(&lock_);
    imageString_ = imageString;
}

void InfoMovie::setAlert()
{
    setImageString(QStringLiteral("alert.png"));
}
