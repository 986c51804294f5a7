#pragma once

#include "library/downloads/MovieDownloads.h"

#include <QList>
#include <memory>

// Records the copies movies ask for. Installs itself for its lifetime.
class RecordingMovieDownloads final : public MovieDownloads
{
public:
    RecordingMovieDownloads();
    ~RecordingMovieDownloads() override;

    void downloadMovie(const std::shared_ptr<Movie> &movie) override;

    QList<std::shared_ptr<Movie>> downloads;
};
