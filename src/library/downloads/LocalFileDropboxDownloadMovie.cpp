/*
 * Fetches a Dropbox file into a hidden ".part" file beside the movie and renames it onto the
 * movie's path once complete. startTask() opens the partial file and sends the request,
 * responseArrived() checks each reply's status once and notes range support, validator and length,
 * readBody() appends chunks and reports progress, and taskFinished() either reports an error or
 * hands the file on. A pause keeps the bytes only when the server takes ranges, and cancelling_
 * keeps a deliberate abort from counting as a failure.
 */
#include "library/downloads/LocalFileDropboxDownloadMovie.h"

#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSBlockActionSheet.h"
#include "library/downloads/DBDownloadManager.h"
#include "library/downloads/DropboxChooser.h"
#include "library/downloads/LocalNotificationService.h"
#include "library/movies/MovieScreens.h"
#include "library/movies/StreamMovie.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

QS_DEFINE_LOGGING(LocalFileDropboxDownloadMovie, 7)

namespace {

// Any 2xx code counts, so both 200 for the whole file and 206 for a requested range are accepted.
bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

LocalFileDropboxDownloadMovie::LocalFileDropboxDownloadMovie(const QString &path)
    : LocalFileMovie(path)
{
    setDetailsAreImportant(true);
}

LocalFileDropboxDownloadMovie::~LocalFileDropboxDownloadMovie()
{
    stopTask();
}

std::shared_ptr<LocalFileDropboxDownloadMovie> LocalFileDropboxDownloadMovie::make(const QString &path)
{
    // The library's scan makes these on its queue; they live on the main thread.
    return std::static_pointer_cast<LocalFileDropboxDownloadMovie>(
        adoptOnMainThread(new LocalFileDropboxDownloadMovie(path)));
}

QString LocalFileDropboxDownloadMovie::dbDownloadInfoPath() const
{
    // e.g. "/m/a.mp4" has its marker at "/m/a.mp4.DBDownloadExtension".
    return path() + QLatin1Char('.') + InfoExtension;
}

QString LocalFileDropboxDownloadMovie::partialPath() const
{
    const QFileInfo info(path());
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
}

// ---- the transfer

void LocalFileDropboxDownloadMovie::kickoffDownload()
{
    // A fresh start forgets any kept offset and validator, so no Range or If-Range header is sent.
    resumeOffset_.reset();
    validator_.clear();
    startTask(0);
}

void LocalFileDropboxDownloadMovie::startTask(qint64 offset)
{
    stopTask();
    if (!session_)
        session_ = std::make_unique<QNetworkAccessManager>();
    file_ = std::make_unique<QFile>(partialPath());
    // A resume reopens the partial file without truncating, sets its size to exactly offset bytes
    // and writes from there; a fresh start empties it.
    const bool opened = offset > 0 ? file_->open(QIODevice::ReadWrite) && file_->resize(offset) && file_->seek(offset)
                                   : file_->open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Both callers have cleared resumeOffset_, so didCompleteWithError() marks the row failed.
    if (!opened) {
        const QString error = file_->errorString();
        file_.reset();
        didCompleteWithError(error);
        return;
    }
    // written_ counts every byte in the file, so progress after a resume includes what arrived
    // before the pause.
    offset_ = offset;
    written_ = offset;
    responseChecked_ = false;
    cancelling_ = false;
    QNetworkRequest request(downloadURL_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (offset > 0) {
        // e.g. offset 5000 sends "Range: bytes=5000-"; with If-Range the server sends 206 with the
        // rest only while the file still matches the validator, otherwise 200 with the whole file.
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
        if (!validator_.isEmpty())
            request.setRawHeader("If-Range", validator_);
    }
    QNetworkReply *reply = session_->get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &LocalFileDropboxDownloadMovie::responseArrived);
    connect(reply, &QNetworkReply::readyRead, this, &LocalFileDropboxDownloadMovie::readBody);
    connect(reply, &QNetworkReply::finished, this, &LocalFileDropboxDownloadMovie::taskFinished);
}

void LocalFileDropboxDownloadMovie::responseArrived()
{
    QNetworkReply *reply = reply_;
    if (!reply || responseChecked_)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // With no status yet, or a 3xx hop being followed, responseChecked_ stays false, so the final
    // response is still checked.
    if (status == 0 || (status >= 300 && status <= 399))
        return; // a redirect on its way
    responseChecked_ = true;
    if (!isSuccess(status))
        return;
    // e.g. after a pause at 5000 bytes, a 200 means the validator no longer matched or ranges were
    // ignored, so the kept bytes would corrupt the file.
    if (offset_ > 0 && status != 206) {
        // The server sends the whole file again: start it afresh.
        file_->resize(0);
        file_->seek(0);
        offset_ = 0;
        written_ = 0;
    }
    // pauseDownload() keeps the bytes only when this is true: the reply is a 206 or advertises
    // "Accept-Ranges: bytes".
    acceptsRanges_ = status == 206 || reply->rawHeader("Accept-Ranges").toLower().contains("bytes");
    const QByteArray etag = reply->rawHeader("ETag");
    // If-Range needs a strong validator, so a missing or weak (W/) ETag gives way to
    // Last-Modified; an empty result sends no If-Range.
    validator_ = etag.isEmpty() || etag.startsWith("W/") ? reply->rawHeader("Last-Modified") : etag;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Content-Length covers only this body, so the offset is added: 5000 kept plus a 3000-byte
    // range gives 8000; -1 when absent.
    expected_ = length.isValid() ? offset_ + length.toLongLong() : -1;
}

void LocalFileDropboxDownloadMovie::readBody()
{
    QNetworkReply *reply = reply_;
    if (!reply)
        return;
    responseArrived();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!isSuccess(status) || !file_) {
        // An error page is no movie.
        reply->skip(reply->bytesAvailable());
        return;
    }
    const QByteArray chunk = reply->readAll();
    // A short write drops file_, so later chunks are skipped and taskFinished() sees the transfer
    // as incomplete.
    if (file_->write(chunk) != chunk.size()) {
        QSLogError("unable to write %@: %@", partialPath(), file_->errorString());
        file_.reset();
        reply->abort();
        return;
    }
    written_ += chunk.size();
    didWriteData(written_, expected_);
}

void LocalFileDropboxDownloadMovie::taskFinished()
{
    QNetworkReply *reply = reply_;
    if (!reply)
        return;
    readBody();
    // Clearing reply_ first makes isTransferring() false and turns later calls of the slots into
    // no-ops.
    reply_ = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool complete = file_ != nullptr;
    if (file_) {
        file_->close();
        file_.reset();
    }
    // A transfer stopped on purpose reports nothing; its caller decides what happens to the
    // partial file.
    if (cancelling_) {
        cancelling_ = false;
        return;
    }
    // e.g. a 404 reports "HTTP status 404"; a network failure, or a failed write after a 2xx,
    // reports the reply's error code.
    if (!isSuccess(status) || reply->error() != QNetworkReply::NoError || !complete) {
        QFile::remove(partialPath());
        // Neither the link nor the platform's text, which quotes it, goes into the error.
        didCompleteWithError(status != 0 && !isSuccess(status)
                                 ? qsFormat("HTTP status %d", status)
                                 : qsFormat("transfer error %d", int(reply->error())));
        return;
    }
    didFinishDownloadingToFile(partialPath());
}

void LocalFileDropboxDownloadMovie::stopTask()
{
    if (QNetworkReply *reply = reply_) {
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (file_) {
        file_->close();
        file_.reset();
    }
}

// e.g. 4000 of 8000 bytes gives 0.5; the clamp holds a body longer than announced at 1.
void LocalFileDropboxDownloadMovie::didWriteData(qint64 totalBytesWritten, qint64 totalBytesExpectedToWrite)
{
    // An unknown or empty size gives no fraction of its own.
    progress_ = totalBytesExpectedToWrite > 0
                    ? std::clamp(float(double(totalBytesWritten) / double(totalBytesExpectedToWrite)), 0.0f, 1.0f)
                    : 0.0f;
    QSLogVerbose("progress: %f", double(progress_));
    postInfoChanged();
}

void LocalFileDropboxDownloadMovie::didFinishDownloadingToFile(const QString &file)
{
    QSLogInfo("downloaded: %@", path());
    // QFile::rename() does not replace an existing file, so the placeholder at the movie path must
    // go first.
    if (QFileInfo::exists(path()) && !QFile::remove(path()))
        QSLogError("error removing DBPlaceholder: %@", path());
    if (!QFile::rename(file, path())) {
        QSLogError("error copying DB file: %@", path());
        // The row shows the failure; the marker and what arrived stay until the user deletes it.
        failed_ = true;
        downloadError_ = QStringLiteral("unable to move the file into place");
        postInfoChanged();
        return;
    }
    QSLogInfo("copied succesfully to: %@", path());
    // Set to 1 outright, since with an unknown length the reported fraction stayed at 0.
    progress_ = 1.0f;
    const QString name = title();
    LocalNotificationService::current().presentLocalNotificationNow(
        qsFormat("%@ - Download complete", name),
        {{QStringLiteral("title"), localized("Download complete")}, {QStringLiteral("detail"), name}});
    DBDownloadManager::sharedInstance().movieCompleted(this);
}

void LocalFileDropboxDownloadMovie::didCompleteWithError(const QString &error)
{
    if (error.isEmpty() || hasResumeData())
        return;
    failed_ = true;
    downloadError_ = error;
    QSLogError("error downloading: %@", error);
    postInfoChanged();
}

void LocalFileDropboxDownloadMovie::postInfoChanged()
{
    NSNotificationCenterQS::postNotificationName(InfoChangedNotification, this);
}

void LocalFileDropboxDownloadMovie::pauseDownload()
{
    if (!reply_)
        return;
    if (file_)
        file_->flush();
    // e.g. 5000 bytes with ranges accepted keeps offset 5000; without ranges a restart could not
    // continue, so the download ends as failed.
    if (acceptsRanges_) {
        resumeOffset_ = written_;
    } else {
        failed_ = true;
        downloadError_ = QStringLiteral("the download cannot be resumed");
    }
    // cancelling_ is raised around stopTask() so a finished signal from the abort is not taken for
    // an error.
    cancelling_ = true;
    stopTask();
    cancelling_ = false;
    if (!hasResumeData())
        QFile::remove(partialPath());
    postInfoChanged();
}

void LocalFileDropboxDownloadMovie::restartDownload()
{
    if (!resumeOffset_)
        return;
    const qint64 offset = *resumeOffset_;
    // The offset is cleared before starting so the row leaves "Paused" and a failure while opening
    // the file is reported.
    resumeOffset_.reset();
    startTask(offset);
    postInfoChanged();
}

// ---- the movie

QString LocalFileDropboxDownloadMovie::imageString()
{
    return QStringLiteral("1258-dropbox-blue.png");
}

QString LocalFileDropboxDownloadMovie::details()
{
    if (failed_)
        return localized("Download failed. Please delete and try again");
    if (hasResumeData())
        return localized("Tap to restart");
    return {};
}

bool LocalFileDropboxDownloadMovie::showsProgress()
{
    return !failed_;
}

QString LocalFileDropboxDownloadMovie::progressMessage()
{
    if (failed_)
        return localized("Download failed");
    if (hasResumeData())
        return localized("Paused");
    return localized("Downloading");
}

void LocalFileDropboxDownloadMovie::playMovie()
{
    QSLogInfo("play");
    if (hasResumeData())
        restartDownload();
    else
        playDropboxStream();
}

void LocalFileDropboxDownloadMovie::playDropboxStream()
{
    DropboxChooser *chooser = DropboxChooser::current();
    QWidget *view = chooser ? chooser->topScreenViewAfterClosingDrawers() : nullptr;
    const auto sheet = QSBlockActionSheet::sheetWithTitle(
        localized("If you have a great web connection, and a fast device, you can try streaming directly from Dropbox"),
        localized("Wait for download"));
    const std::weak_ptr<LocalFileDropboxDownloadMovie> weak =
        std::static_pointer_cast<LocalFileDropboxDownloadMovie>(shared_from_this());
    // The button holds only a weak reference, so a movie deleted while the sheet is up does
    // nothing when tapped.
    sheet->addButtonWithTitle(localized("Try streaming"), [weak] {
        const auto self = weak.lock();
        if (!self)
            return;
        // A download that could not go on afterwards keeps running beside the stream.
        if (self->canResume())
            self->pauseDownload();
        auto stream = std::make_shared<StreamMovie>(self->downloadURL(), self->title());
        stream->setStreamAddressIsTemporary(true);
        if (DropboxChooser *current = DropboxChooser::current())
            current->playMovie(stream);
        else if (MovieScreens *screens = MovieScreens::current())
            screens->showPlayer(MovieScreens::Player::Vlc, stream);
    });
    sheet->addButtonWithTitle(localized("Other options..."), [] {
        if (DropboxChooser *current = DropboxChooser::current())
            current->showSharingPage();
    });
    sheet->showInView(view);
}

void LocalFileDropboxDownloadMovie::deleteMovie()
{
    cancelling_ = true;
    stopTask();
    session_.reset();
    resumeOffset_.reset();
    QFile::remove(partialPath());
    if (!QFile::remove(dbDownloadInfoPath()))
        QSLogError("error deleting dbInfo: %@", dbDownloadInfoPath());
    LocalFileMovie::deleteMovie();
    DBDownloadManager::sharedInstance().forgetMovie(this);
}

QStringList LocalFileDropboxDownloadMovie::supportedActions()
{
    return {ActionPlayDBStream, ActionPauseDownload, ActionEditTags, ActionDelete, ActionSettings};
}
