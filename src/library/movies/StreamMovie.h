#pragma once

#include "foundation/QSJsonableDefaults.h"
#include "library/movies/Movie.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>

// An internet stream: an address typed by the user, handed over by another application, or a
// Dropbox link streamed before its copy ends. It joins the stream history when it starts playing,
// unless its address is temporary. Streams always start at the beginning and store no position.
// In the synced store a stream is a dictionary of "movieUrlString" and "title" (registered for
// rebuilding under "StreamMovie" by registerJsonType()). Main thread only.
class StreamMovie final : public Movie, public QSJsonableDefaults
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString JsonClassName = QStringLiteral("StreamMovie");
    static inline const QString UrlStringKey = QStringLiteral("movieUrlString");
    static inline const QString TitleKey = QStringLiteral("title");

    // Without a title (null or empty) the stream shows the address's host instead.
    explicit StreamMovie(const QUrl &url = QUrl(), const QString &title = QString());
    ~StreamMovie() override;

    // Makes streams rebuildable from the synced store; harmless to call more than once. Whoever
    // reads the stream history calls it first.
    static void registerJsonType();

    // ---- the movie
    // The title when it has one, else the host of the address.
    QString title() override;
    QString title() const;
    void setTitle(const QString &title) { title_ = title; }
    std::shared_ptr<Params> params() override { return nullptr; }
    int status() override { return StatusNone; }
    QString imageString() override { return QStringLiteral("movie.png"); }
    void savePosition(double position, double fullLength) override;
    double savedPosition() override { return 0; }
    // Joins the stream history (unless the address is temporary), then marks the start.
    void playbackStarted() override;

    // An address that must never enter the history (a Dropbox link).
    bool streamAddressIsTemporary() const { return streamAddressIsTemporary_; }
    void setStreamAddressIsTemporary(bool temporary) { streamAddressIsTemporary_ = temporary; }

    // The same object, or a stream with the same address (absolute string) and the same title.
    bool isEqual(const Movie *other) const;
    // The length of the address's absolute string.
    qsizetype hash() const;

    // ---- the synced store's form
    QString jsonClassName() const override { return JsonClassName; }
    // "movieUrlString" and "title"; without "title" when the stream has neither title nor host.
    QVariant proxyForJson() const override;
    // Null when the dictionary holds no usable absolute address: such a history entry is left out.
    static std::shared_ptr<StreamMovie> objectFromJson(const QVariant &proxy);

    // The absolute string of an address, as stored and compared.
    static QString absoluteString(const QUrl &url);

private:
    bool streamAddressIsTemporary_ = false;
    QString title_;
};
