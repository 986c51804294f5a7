#pragma once

#include "support/LogCapture.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TextField;
class VideoPictureWidget;

// The main road of the real application, walked as a person would with the mouse and keyboard:
// the computers list shows the helper; choosing it asks for the password; a wrong one is refused
// with the helper's text, the right one opens the movie list, which shows a job added on the
// helper in the first list it reads after the job was added; the folder browser lists the helper's folder; the play options show
// the file's length and tracks; "Watch!" queues it under the progress HUD and playback starts
// once enough is converted, with pictures in the player; closing the window a few seconds into the
// movie quits and keeps the movie's place. Each screen on the way is written as a
// phone- and a tablet-sized PNG. Failures are reported through QtTest (walk() returns early).
class MainRoad final
{
public:
    struct Helper
    {
        QString computer;      // the row of the computers list
        QString password;
        QString folder;        // a folder of the helper's top folder …
        QString file;          // … holding this movie
        QString lengthText;    // its length as the play options show it
        QStringList audio;     // its audio track languages
        QStringList subtitles; // its subtitle track languages
        // Queues a job with this title on the helper the way another client would.
        std::function<bool(const QString &title)> addJob;
        // How many movie lists the helper has read for its replies so far (SampleHelper::listReplies).
        std::function<int()> listReplies;
    };

    MainRoad(QWidget *window, Helper helper, QString screenshotPrefix);

    void walk();

    // Queues `file` (a path on the helper's machine) as a job titled `title` through the helper's
    // command interface, as another client of the helper would; true once the helper accepted it.
    static bool queueOnHelper(const QString &baseUrl, const QString &password, const QString &file,
                              const QString &title);
    // Stores the helper at `address` ("host:port") as the saved remote editor stores one saved by
    // address in an earlier session; the application launched next lists it under `name`.
    static void saveHelperByAddress(const QString &address, const QString &name);
    // The login screen's password field while it is shown, else null.
    static TextField *passwordField();
    // The player's picture shown now once it shows frames, else null.
    static VideoPictureWidget *playingPicture();

private:
    void chooseComputer();
    void logIn();
    void seeJobAddedOnHelper();
    void browseToFile();
    void checkPlayOptions();
    void findOnWheel(const QStringList &texts);
    void watch();
    void quitWhileWatching();
    void screenshot(const QString &screen);

    QWidget *window_;
    Helper helper_;
    QString prefix_;
    // What the application logs along the road: its connection checks are counted from it.
    LogCapture log_;
};
