#pragma once

#include "platform/Logger.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// One load of one RSS feed: downloads it (https only; plain http only on loopback), parses it
// with an event-driven reader and keeps the text of each item's elements by element name, the
// prefix kept ("content:encoded"). Repeated "category" texts are joined with ", ", other repeated
// texts run together. A feed larger than 4 MiB is refused. Dropping the parser cancels its
// request and its completion never runs. Main thread only.
class RssParser : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    using Completion = std::function<void(RssParser *parser)>;
    static constexpr qint64 maxFeedSize = 4 * 1024 * 1024;

    explicit RssParser(int callId, QObject *parent = nullptr);
    ~RssParser() override;

    // Starts the load; onComplete runs when it has failed or the document was parsed to its end
    // (not for an empty body or a parse error, which leave the parser not loading and not parsed).
    void parse(const QString &address, Completion onComplete);
    // Parses a body as the load does at its end (also the fuzz target's way in).
    void parseResponse(const QByteArray &body);

    bool isSuccessful() const { return success_; }
    bool isLoading() const { return loading_; }
    bool isParsed() const { return parsed_; }
    int getId() const { return callId_; }
    QList<QVariantMap> getItems() const { return items_; }
    QVariantMap root() const { return root_; }
    // The newest "pubDate" among the items; invalid (the distant past) when none could be read.
    QDateTime mostRecentItem() const { return mostRecentItem_; }

    // An RSS date ("Tue, 10 Jun 2014 15:20:00 GMT"): the weekday is optional and not checked;
    // zones GMT, UT, Z, EST/EDT, CST/CDT, MST/MDT, PST/PDT and +hhmm/-hhmm; seconds optional.
    // Invalid when it cannot be read.
    static QDateTime rssDateValueFromString(const QString &text);
    // Whether the address may be fetched: https, or http to a loopback host.
    static bool addressAllowed(const QUrl &url);

private:
    void finished();
    void fail();
    void addText(const QString &element, const QString &text);

    int callId_;
    QVariantMap root_;
    QList<QVariantMap> items_;
    QVariantMap itemsDictionary_;
    QByteArray webData_;
    QString requestUrl_;
    QString currentElement_;
    bool success_ = false;
    bool loading_ = false;
    bool parsed_ = false;
    bool inItem_ = false;
    Completion onComplete_;
    QDateTime mostRecentItem_;
    QNetworkAccessManager *network_ = nullptr;
    QPointer<QNetworkReply> reply_;
};
