#pragma once

#include "library/movies/PlayableMovie.h"
#include "platform/Logger.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

class Params;

// The base of every movie: a row of the movie lists and something the player can play. Gives the
// display texts from the saved position and the length, the per-movie synced state (position and
// watched flag, keyed by the movie's id), the choice of player screen, the start and end of
// playback with its analytics, the rename prompt and the edit-mode selection flag.
// Movies are held through std::shared_ptr; the player, the drawers and the lists share them.
// Made on any thread (the rescan's queue makes the local folder's movies); once handed to the
// main thread (movieForPath, adoptOnMainThread) used there only, players included: the engines
// re-post their callbacks to the main thread.
class Movie : public QObject, public PlayableMovie, public std::enable_shared_from_this<Movie>
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // The status codes of every movie class.
    enum Status : int {
        StatusNone = 0,         // also a paused segment copy
        StatusQueued = 1,       // queued on the helper
        StatusInitialising = 2, // being initialised on the helper, or a copy before its first part
        StatusInProgress = 3,   // being converted, or being copied
        StatusReady = 4,        // converted on the helper, or a local file or folder
        StatusFailed = 5,
    };

    static inline const QString SelectionChangedNotification = QStringLiteral("QSMovieSelectionChangedNotif");
    static inline const QString SuccessfulMovieNotification = QStringLiteral("QS_MoviePlayerSuccesfulMovie");
    static inline const QString IgnoreSavedPositionKey = QStringLiteral("QSIgnoreSavedMoviePosition");
    // The "QSCellActivityImage" icon asks the row for a spinning activity indicator.
    static inline const QString ActivityImage = QStringLiteral("QSCellActivityImage");

    // The action keys, in the order the actions drawer shows them.
    static inline const QString ActionPlay = QStringLiteral("QSMovieActionPlay");
    static inline const QString ActionPlayInVLC = QStringLiteral("QSMovieActionPlayInVLC");
    static inline const QString ActionPlayDBStream = QStringLiteral("QSMovieActionPlayDBStream");
    static inline const QString ActionPauseDownload = QStringLiteral("QSMovieActionPauseDownload");
    static inline const QString ActionRestartDownload = QStringLiteral("QSMovieActionRestartDownload");
    static inline const QString ActionCopy = QStringLiteral("QSMovieActionCopy");
    static inline const QString ActionRename = QStringLiteral("QSMovieActionRename");
    static inline const QString ActionEditTags = QStringLiteral("QSMovieActionEditTags");
    static inline const QString ActionDelete = QStringLiteral("QSMovieActionDelete");
    static inline const QString ActionSettings = QStringLiteral("QSMovieActionSettings");
    static inline const QString ActionInfo = QStringLiteral("QSMovieActionInfo");
    static inline const QString ActionDebug = QStringLiteral("QSMovieActionDebug");

    Movie();
    ~Movie() override;

    // ---- what the list rows, the actions drawer and the play-options screen use
    virtual void deleteMovie();
    virtual void playMovie();
    QString title() override;
    // The second line: watched minutes and length; null when there is nothing to say.
    virtual QString details();
    virtual QString qualityInfo();
    virtual QSet<QString> tags();
    virtual void setTags(const QSet<QString> &tags);
    virtual std::shared_ptr<Params> params();
    virtual int status();
    virtual QString imageString();
    virtual QStringList supportedActions();
    virtual void copyToDeviceFromViewController(QObject *viewController);
    virtual bool canBeSelected() const { return true; }

    // Answered only by copies in progress, the Dropbox import, local HLS folders and helper movies.
    virtual void pauseDownload() {}
    virtual void restartDownload() {}
    virtual void playDropboxStream() {}
    virtual void sendDebugInfoFromVC(QObject *viewController) { Q_UNUSED(viewController); }
    virtual bool showsProgress() { return false; }
    // A fraction from 0 to 1, or -1 when there is none to show.
    virtual float progress() { return -1; }
    virtual QString progressMessage() { return {}; }

    // ---- what the player screens use
    QUrl movieURL() const override;
    void setMovieURL(const QUrl &url);
    QUrl movieURLWithWorkaroundForNoWifiLocalPlayback() const override;
    bool isFileBased() const override { return false; }
    bool alwaysPlayInVLC() const override { return false; }
    double savedPosition() override;
    // Called when playback ends. A position that is not a finite number of seconds from 0 on is
    // never stored; fewer than 30 s before the end stores 0, so the next play starts again.
    void savePosition(double position, double fullLength) override;
    void playbackStarted() override;
    void playbackEnded() override;
    double timePlaying() const override;

    // ---- playing
    // Clears the start time and plays: what every play request calls.
    void play();
    // Chooses the player screen and shows it with this movie; a player already shown is left alone.
    void configureAndPushMovieViewController();

    // ---- texts
    static QString lengthMinutesStringFromSecs(double seconds);
    QString description();

    // ---- the actions drawer and renaming
    void showAccessoryViewFromVC(QObject *viewController);
    // True for a name longer than 2 characters; otherwise shows the "Doh!" alert.
    virtual bool validateRename(const QString &newName);
    virtual void rename();

    // ---- the synced per-movie state
    // The params' server id, else the MD5 of the path (movies with one), else of the URL; null
    // when none of them is there.
    QString serverIdOrHash();
    QString savedPositionKey();
    QString watchedKey();
    virtual bool hasBeenWatched();
    void setWatched();
    double duration();
    float percentageWatched();

    // ---- fields
    bool selected() const { return selected_; }
    // Posts the selection-changed notification with this movie as sender.
    void setSelected(bool selected);
    bool detailsAreImportant() const { return detailsAreImportant_; }
    void setDetailsAreImportant(bool important) { detailsAreImportant_ = important; }
    bool playWithVLC() const { return playWithVLC_; }
    void setPlayWithVLC(bool playWithVLC) { playWithVLC_ = playWithVLC; }
    QDateTime moviePlayStartTime() const;
    void setMoviePlayStartTime(const QDateTime &time);

    // Lower-case hex MD5 of the text's UTF-8 bytes.
    static QString md5Hex(const QString &text);

    // ---- the local movie folder
    // The movie for an entry of the local movie folder (full path), or null when the entry is no
    // movie: a movie file, an HLS folder, a copy in progress. A folder marked "deleted" is
    // removed. Runs on any thread (the rescan's queue); the movie is handed over to the main thread.
    static std::shared_ptr<Movie> movieForPath(const QString &path);
    // Shares a movie made on any thread: it moves to the main thread and is deleted there.
    static std::shared_ptr<Movie> adoptOnMainThread(Movie *movie);

protected:
    // The text of a localised interface string of the movies.
    static QString localized(const char *text);
    // The full path of a movie that is a file or folder; null for the others.
    virtual QString pathForMovieId() const { return {}; }
    // The watched and length text of the second line (without the helper's status texts).
    QString baseDetails();

private:
    bool selected_ = false;
    bool detailsAreImportant_ = false;
    bool playWithVLC_ = false;
    QUrl movieURL_;
    QDateTime moviePlayStartTime_;
};
