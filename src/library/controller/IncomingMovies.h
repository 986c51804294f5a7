#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

class IncomingFileCopy;
class Movie;

// Files and addresses handed to the application: a regular file is copied into the local movie
// folder on a worker thread and played, an address with a network stream scheme is streamed,
// anything else is refused with an alert; and the incoming folder is emptied of old entries.
// Main thread only. A QObject so that a copy finishing late can tell whether it is still there.
class IncomingMovies final : public QObject
{
public:
    using MovieList = QList<std::shared_ptr<Movie>>;

    // copiesChanged runs when a copy starts or ends; copied runs when a copy is in place, before
    // it plays.
    IncomingMovies(std::function<void()> copiesChanged, std::function<void()> copied);
    ~IncomingMovies() override;

    static void emptyInbox();
    static const QStringList &streamSchemes();
    bool handleIncomingURL(const QUrl &url);
    static void streamURL(const QUrl &url);
    static void playURL(const QUrl &fileURL);
    void copyURL(const QUrl &fileURL);
    // The progress rows of the copies under way.
    MovieList copyRows() const;

private:
    void finishCopy(IncomingFileCopy *copy, const QString &path, const QString &error);

    const std::function<void()> copiesChanged_;
    const std::function<void()> copied_;
    std::vector<std::unique_ptr<IncomingFileCopy>> copies_;
};
