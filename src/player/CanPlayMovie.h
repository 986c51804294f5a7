#pragma once

#include <memory>

class MovieAdaptor;
class PlayableMovie;
class QWidget;

// What every player screen offers: the movie drawing surface and an adaptor of its engine.
class CanPlayMovie
{
public:
    virtual ~CanPlayMovie() = default;

    // The movie the screen plays when it is next shown.
    virtual void setMovieToPlay(const std::shared_ptr<PlayableMovie> &movie) = 0;
    // The view the picture is drawn in.
    virtual QWidget *movieView() = 0;
    // Makes the screen's adaptor, keeps it and answers it.
    virtual MovieAdaptor *getNewMovieAdaptor() = 0;
};
