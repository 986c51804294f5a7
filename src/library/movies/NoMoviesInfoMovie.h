#pragma once

#include "library/movies/InfoMovie.h"

class NoMoviesInfoMovieDelegate;

// The row shown when the movie list's filter shows nothing: its texts, and what a tap does, follow
// the movie controller's filter (all, recent, local, tag). The delegate is the list screen, not
// held: the screen clears it before it goes.
class NoMoviesInfoMovie final : public InfoMovie
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    NoMoviesInfoMovie();
    ~NoMoviesInfoMovie() override;

    QString title() override;
    QString details() override;
    // Filters local and tag: the full list in edit mode and how to go on; all and recent: the
    // folder browser.
    void playMovie() override;

    NoMoviesInfoMovieDelegate *delegate() const { return delegate_; }
    void setDelegate(NoMoviesInfoMovieDelegate *delegate) { delegate_ = delegate; }

private:
    static int filter();

    NoMoviesInfoMovieDelegate *delegate_ = nullptr;
};
