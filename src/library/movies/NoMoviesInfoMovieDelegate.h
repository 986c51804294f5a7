#pragma once

// What the empty-list row asks of the movie list screen that shows it.
class NoMoviesInfoMovieDelegate
{
public:
    virtual ~NoMoviesInfoMovieDelegate() = default;
    // Back to the full list, in edit mode, so that movies can be picked.
    virtual void switchToMainListInEditingMode() = 0;
    // Opens the folder browser.
    virtual void browse() = 0;
};
