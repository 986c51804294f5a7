/*
 * Answers the address and title given; each position save is appended to saves, while
 * savedPosition keeps answering saved.
 */
#include "RecordingPlayableMovie.h"

RecordingPlayableMovie::RecordingPlayableMovie(const QUrl &movieUrl, const QString &title)
    : url(movieUrl)
    , movieTitle(title)
{
}

void RecordingPlayableMovie::savePosition(double position, double fullLength)
{
    saves.append({position, fullLength});
}
