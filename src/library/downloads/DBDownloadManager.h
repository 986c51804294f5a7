#pragma once

#include "library/downloads/DropboxChooser.h"
#include "platform/Guarded.h"
#include "platform/Logger.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class LocalFileDropboxDownloadMovie;

// The Dropbox imports this process knows, and the pick that starts one. Main thread only, except
// dbDownloadMovieWithDownloadInfo() and existingMovieForDownloadInfo(), which the library's scan
// calls from its queue (the list is guarded).
class DBDownloadManager final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static DBDownloadManager &sharedInstance();
    // Runs use on the shared manager (made when there is none) while it cannot be taken down:
    // for the library's scan, which asks from its own queue.
    static void withShared(const std::function<void(DBDownloadManager &manager)> &use);
    // Drops the manager; the next sharedInstance() is made afresh. Tests call it between cases;
    // ProcessTeardown calls it before the program ends.
    static void resetForTesting();
    ~DBDownloadManager() override;

    // Opens the chooser from the screen; a movie file chosen starts downloading and the user is
    // told so (after the screen is dismissed when asked); anything else gets "Is that a movie?".
    static void pickDropboxFromViewController(QObject *screen, bool dismissAfterSelection);
    // What the pick does with the chooser's answer.
    static void handleChooserResults(const QList<DBChooserResult> &results, QObject *screen, bool dismissAfterSelection);

    // A new download of the chosen file, started; null when its files cannot be written.
    std::shared_ptr<LocalFileDropboxDownloadMovie> dbDownloadMovieWithChooserResult(const DBChooserResult &result);
    // The known download for the marker, else a failed one for the marker's movie path. Any thread.
    std::shared_ptr<LocalFileDropboxDownloadMovie> dbDownloadMovieWithDownloadInfo(const QString &infoPath);
    std::shared_ptr<LocalFileDropboxDownloadMovie> existingMovieForDownloadInfo(const QString &infoPath) const;
    void movieCompleted(LocalFileDropboxDownloadMovie *movie);
    // Drops a deleted download from the known ones.
    void forgetMovie(LocalFileDropboxDownloadMovie *movie);
    QList<std::shared_ptr<LocalFileDropboxDownloadMovie>> existingMovies() const;

    // The chosen name as one plain file name of the local movie folder.
    static QString safeFileName(const QString &name);

private:
    DBDownloadManager() = default;

    using List = QList<std::shared_ptr<LocalFileDropboxDownloadMovie>>;
    Guarded<List> existingMovies_;
};
