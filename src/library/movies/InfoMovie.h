#pragma once

#include "library/movies/Movie.h"

#include <QString>

// A row of the movie list that only informs: a title, optional details and an icon. It cannot be
// played, selected or tagged, and never shows the unwatched marker. Main thread only: the movie
// lists make and show it.
class InfoMovie : public Movie
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    InfoMovie();
    ~InfoMovie() override;

    QString title() override;
    void setTitle(const QString &title);
    // Null when there are none; details make the row show its second line.
    QString details() override;
    void setDetails(const QString &details);
    QString imageString() override;
    void setImageString(const QString &imageString);
    // The alert icon instead of the information one.
    void setAlert();

    std::shared_ptr<Params> params() override { return nullptr; }
    int status() override { return StatusNone; }
    bool canBeSelected() const override { return false; }
    bool hasBeenWatched() override { return true; }
    void setTags(const QSet<QString> &tags) override { Q_UNUSED(tags); }

private:
    QString title_;
    QString details_;
    QString imageString_;
};
