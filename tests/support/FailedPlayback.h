#pragma once

class RecordingAlertPresenter;
class RecordingPlayableMovie;
class RecordingPlayerHost;

// What a player screen shows of a movie that failed, checked through QtTest: one "Playback
// failed" alert with the movie's suggestion; the player stays behind it and the movie is not
// ended until its Ok, which leaves the player and saves no position.
namespace FailedPlayback {
void check(RecordingAlertPresenter &alerts, RecordingPlayerHost &host, RecordingPlayableMovie &movie);
} // namespace FailedPlayback
