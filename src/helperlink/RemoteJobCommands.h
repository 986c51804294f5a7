#pragma once

#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>

class Params;
class Remote;
class RemoteMovieItem;
class RemoteMovieList;

// The helper's commands about its jobs and files: queue a transcoding job, ask for a file's
// stream information, rename, tag or delete a job, and ask for the helper's own information.
// Replies are told with the remote as the notifications' object. Main thread only.
class RemoteJobCommands
{
public:
    RemoteJobCommands(Remote &remote, RemoteMovieList &movieList);

    // Returns the job's new client id, also when an old helper cannot take the job.
    QString queueVideo(const QString &path, const QString &type, const QString &name,
                       const std::shared_ptr<Params> &additionalParams);
    void getInfo(const QString &path);
    void renameMovie(const std::shared_ptr<RemoteMovieItem> &movie, const QString &name);
    void setTags(const QSet<QString> &tags, const std::shared_ptr<RemoteMovieItem> &movie);
    void setValue(const QVariant &value, const QString &key, const std::shared_ptr<RemoteMovieItem> &movie);
    void deleteRemoteMovieById(const std::shared_ptr<RemoteMovieItem> &movie);
    void updateServerInfo();

private:
    Remote &remote_;
    RemoteMovieList &movieList_;
};
