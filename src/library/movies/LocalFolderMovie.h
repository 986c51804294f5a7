#pragma once

#include "library/movies/PathMovie.h"

#include <QUrl>
#include <atomic>

// An HLS folder in the local movie folder: a finished offline copy of a helper movie, holding
// "stream.m3u8", its segments and "params.txt". Played through the on-device server (or, when the
// user asks, from the files). Its size is worked out once and kept in "cachedSize". Its addresses
// belong to the main thread (where it plays); its size cache may be read from any thread.
class LocalFolderMovie : public PathMovie
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString PlaylistName = QStringLiteral("stream.m3u8");
    static inline const QString ParamsName = QStringLiteral("params.txt");
    static inline const QString CachedSizeName = QStringLiteral("cachedSize");
    static inline const QString DeletedMarkerName = QStringLiteral("deleted");
    static inline const QString ForceVlcKey = QStringLiteral("QSForceLocalFolderMovieToUseVLC");
    static inline const QString PlayFromFileKey = QStringLiteral("QSForceMovieToPlayFromFile");
    static inline const QString DebuggingKey = QStringLiteral("QSDebugging");

    explicit LocalFolderMovie(const QString &path);
    ~LocalFolderMovie() override;

    // Sets movieURL (the on-device server's address of the playlist, which starts the server)
    // and fileURL (the playlist file).
    void generateMovieLocations();
    void playMovie() override;
    // The standard setting "QSForceLocalFolderMovieToUseVLC".
    bool alwaysPlayInVLC() const override;
    // The standard setting "QSForceMovieToPlayFromFile".
    bool useFileInsteadOfServer() const;
    bool isFileBased() const override { return useFileInsteadOfServer(); }
    QUrl movieURLWithWorkaroundForNoWifiLocalPlayback() const override;
    // "params.txt" inside the folder.
    QString paramsPath() const override;
    int status() override { return StatusReady; }
    // The cached size, else the number in "cachedSize", else the sum of every file below the
    // folder (then written to "cachedSize" and cached).
    quint64 size() override;
    // Forgets the size: removes "cachedSize" and clears the cache.
    void resetCachedSize();
    // "<preset description>, <size> MB".
    QString qualityInfo() override;
    // Writes the "deleted" marker first, so that a removal stopped half-way is finished by the
    // next rescan; then removes params and folder.
    void deleteMovie() override;
    QString imageString() override;
    // Mails a report of the folder's files and the parts its playlist lacks; an alert when no
    // mail program can be reached.
    void sendDebugInfoFromVC(QObject *viewController) override;
    // The report's text (name, addresses, files with sizes, missing parts).
    QString debugReport();
    QStringList supportedActions() override;
    // Whether this folder is a copy still being made (those have no length of their own yet).
    virtual bool isCopyInProgress() const { return false; }

    quint64 folderSize() const { return folderSize_.load(); }
    void setFolderSize(quint64 size) { folderSize_.store(size); }
    QUrl fileURL() const { return fileURL_; }
    void setFileURL(const QUrl &url) { fileURL_ = url; }

protected:
    QString removalMarker() const override { return DeletedMarkerName; }

private:
    std::atomic<quint64> folderSize_{0};
    QUrl fileURL_;
};
