/*
 * Checks one failed playback through QtTest macros, each of which returns from check() on its
 * first mismatch.
 */
#include "support/FailedPlayback.h"

#include "support/RecordingAlertPresenter.h"
#include "support/RecordingPlayableMovie.h"
#include "support/RecordingPlayerHost.h"

#include <QTest>

void FailedPlayback::check(RecordingAlertPresenter &alerts, RecordingPlayerHost &host, RecordingPlayableMovie &movie)
{
    // Waits up to 60 s for exactly one alert to appear.
    QTRY_COMPARE_WITH_TIMEOUT(alerts.alertShows.size(), 1, 60000);
    QCOMPARE(alerts.alertShows.first().title, QStringLiteral("Playback failed"));
    QCOMPARE(alerts.alertShows.first().message,
             QStringLiteral("The movie could not be played.\n\n") + movie.suggestion);
    QTest::qWait(1000); // proves that the player stays behind the alert
    QCOMPARE(alerts.alertShows.size(), 1);
    QVERIFY(host.pops.isEmpty());
    QCOMPARE(movie.ends, 0);
    // Only the Ok tap may pop the player and end the movie, once each.
    QVERIFY(alerts.tapAlertButton(QStringLiteral("Ok")));
    QCOMPARE(host.pops.size(), 1);
    QCOMPARE(movie.ends, 1);
    QVERIFY(movie.saves.isEmpty());
}
