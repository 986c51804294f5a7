#pragma once

#include "library/movies/PathMovie.h"

#include <atomic>

// A movie file in the local movie folder, played straight from the file. It has no parameters
// file: its tags live in LocalMovieTags under its id (the MD5 of its path).
class LocalFileMovie : public PathMovie
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    explicit LocalFileMovie(const QString &path);
    ~LocalFileMovie() override;

    void playMovie() override;
    QStringList supportedActions() override;
    std::shared_ptr<Params> params() override { return nullptr; }
    QString paramsPath() const override { return {}; }
    QString imageString() override;
    int status() override { return StatusReady; }
    QString suggestionIfPlaybackFails() override;
    // Removes the subtitle files that belong to this movie: "<path without extension>.srt" and
    // ".SRT" beside it, and only inside the local movie folder. Failures are ignored.
    void deleteSrtFile();
    // Removes the movie's subtitles, then the file.
    void deleteMovie() override;
    // The platform player handles mov, m4v and mp4 (any case); everything else goes to libvlc.
    bool alwaysPlayInVLC() const override;
    // The cached size, else the file's size (then cached).
    quint64 size() override;
    void setTags(const QSet<QString> &tags) override;
    QSet<QString> tags() override;

    quint64 fileSize() const { return fileSize_.load(); }
    void setFileSize(quint64 size) { fileSize_.store(size); }

private:
    std::atomic<quint64> fileSize_{0};
};
