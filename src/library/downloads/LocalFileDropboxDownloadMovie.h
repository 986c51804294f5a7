#pragma once

#include "library/movies/LocalFileMovie.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

// A movie file being fetched from Dropbox into the local movie folder: a placeholder stands at its
// path, with a marker file beside it, until the file has arrived. The transfer runs in this
// process; a pause keeps what has arrived when the server takes byte ranges, and a restart asks
// for the rest. Made only by make() (shared, deleted on the main thread); the scan may make a
// failed one on its queue. Everything else runs on the main thread. The link is never logged.
class LocalFileDropboxDownloadMovie final : public LocalFileMovie
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString InfoExtension = QStringLiteral("DBDownloadExtension");
    static inline const QString InfoChangedNotification = QStringLiteral("QSMovieInfoChangedNotif");

    // A download for the path, failed until started in this process.
    static std::shared_ptr<LocalFileDropboxDownloadMovie> make(const QString &path);
    ~LocalFileDropboxDownloadMovie() override;

    QString dbDownloadInfoPath() const;
    // Starts the transfer of downloadURL() from the beginning.
    void kickoffDownload();
    void pauseDownload() override;
    void restartDownload() override;
    void playDropboxStream() override;

    // ---- transfer events
    void didWriteData(qint64 totalBytesWritten, qint64 totalBytesExpectedToWrite);
    void didFinishDownloadingToFile(const QString &file);
    void didCompleteWithError(const QString &error);

    // ---- the movie
    QString imageString() override;
    QString details() override;
    bool showsProgress() override;
    QString progressMessage() override;
    float progress() override { return progress_; }
    void playMovie() override;
    void deleteMovie() override;
    QStringList supportedActions() override;

    // ---- fields
    bool failed() const { return failed_; }
    void setFailed(bool failed) { failed_ = failed; }
    QUrl downloadURL() const { return downloadURL_; }
    void setDownloadURL(const QUrl &url) { downloadURL_ = url; }
    QString downloadError() const { return downloadError_; }
    // Paused with the bytes received so far kept.
    bool hasResumeData() const { return resumeOffset_.has_value(); }
    // Whether the server takes byte ranges, so that a pause loses nothing.
    bool canResume() const { return acceptsRanges_; }
    bool isTransferring() const { return !reply_.isNull(); }
    // Where the bytes gather until the file is complete: hidden, beside the movie.
    QString partialPath() const;

private:
    explicit LocalFileDropboxDownloadMovie(const QString &path);
    void startTask(qint64 offset);
    void responseArrived();
    void readBody();
    void taskFinished();
    void stopTask();
    void postInfoChanged();

    bool failed_ = true;
    QUrl downloadURL_;
    QString downloadError_;
    float progress_ = 0;
    std::unique_ptr<QNetworkAccessManager> session_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QFile> file_;
    std::optional<qint64> resumeOffset_;
    QByteArray validator_;
    qint64 offset_ = 0;
    qint64 written_ = 0;
    qint64 expected_ = -1;
    bool acceptsRanges_ = false;
    bool responseChecked_ = false;
    bool cancelling_ = false;
};
