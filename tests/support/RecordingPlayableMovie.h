#pragma once

#include "library/movies/PlayableMovie.h"

#include <QList>
#include <QObject>
#include <QPair>

// A movie for player tests: plays its address and records what the player tells it.
class RecordingPlayableMovie final : public QObject, public PlayableMovie
{
    Q_OBJECT
public:
    explicit RecordingPlayableMovie(const QUrl &url = QUrl(), const QString &title = QStringLiteral("Clip"));

    QUrl movieURL() const override { return url; }
    QUrl movieURLWithWorkaroundForNoWifiLocalPlayback() const override { return url; }
    QString title() override { return movieTitle; }
    void savePosition(double position, double fullLength) override;
    double savedPosition() override { return saved; }
    bool isFileBased() const override { return false; }
    bool alwaysPlayInVLC() const override { return true; }
    void playbackStarted() override { ++starts; }
    void playbackEnded() override { ++ends; }
    double timePlaying() const override { return playingSeconds; }
    QString suggestionIfPlaybackFails() override { return suggestion; }

    QUrl url;
    QString movieTitle;
    QString suggestion;
    double saved = 1.0;           // what savedPosition answers (1.0 is "none")
    double playingSeconds = 0;    // what timePlaying answers
    QList<QPair<double, double>> saves; // (position, full length)
    int starts = 0;
    int ends = 0;
};
