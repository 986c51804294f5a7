/*
 * Fetches one RSS feed and enforces the size cap while the body arrives. It then walks the XML to
 * build one map of element texts per item plus one for elements outside items, and records the
 * newest item date. parse starts the request, and the reply's metaDataChanged, readyRead and
 * finished signals drive it from there. A load ends either in fail or in parseResponse, and both
 * report to the stored completion. fail and the destructor disconnect the reply before aborting
 * it, so no signal reaches a parser that has given up or is gone.
 */
#include "screens/RssParser.h"

#include "platform/QsFormat.h"

#include <QHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QXmlStreamReader>

QS_DEFINE_LOGGING(RssParser, LogLevelDefault)

namespace {
// Offsets are minutes east of UTC; for example, EST is -300.
const QHash<QString, int> &zoneOffsets()
{
    static const QHash<QString, int> zones{
        {QStringLiteral("GMT"), 0},      {QStringLiteral("UT"), 0},       {QStringLiteral("UTC"), 0},
        {QStringLiteral("Z"), 0},        {QStringLiteral("EST"), -5 * 60}, {QStringLiteral("EDT"), -4 * 60},
        {QStringLiteral("CST"), -6 * 60}, {QStringLiteral("CDT"), -5 * 60}, {QStringLiteral("MST"), -7 * 60},
        {QStringLiteral("MDT"), -6 * 60}, {QStringLiteral("PST"), -8 * 60}, {QStringLiteral("PDT"), -7 * 60},
    };
    return zones;
}

// A month's index here plus one is its month number, so "mar" gives 3.
const QStringList &monthNames()
{
    static const QStringList months{QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                    QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                    QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                    QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    return months;
}
} // namespace

RssParser::RssParser(int callId, QObject *parent)
    : QObject(parent)
    , callId_(callId)
{
}

RssParser::~RssParser()
{
    // A dropped parser's request is cancelled and its completion never runs.
    onComplete_ = nullptr;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

bool RssParser::addressAllowed(const QUrl &url)
{
    // Any https host name is accepted. Plain http passes only for "localhost" or a literal
    // loopback IP; a host name is not resolved, so QHostAddress is null for it and it is refused.
    // Every other scheme is refused.
    if (url.scheme() == QStringLiteral("https"))
        return !url.host().isEmpty();
    if (url.scheme() != QStringLiteral("http"))
        return false;
    if (url.host() == QStringLiteral("localhost"))
        return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

void RssParser::parse(const QString &address, Completion onComplete)
{
    // loading_ is set before the address check, so a refused address still reports through fail,
    // which leaves loading_ false and success_ false.
    onComplete_ = std::move(onComplete);
    requestUrl_ = address;
    webData_.clear();
    loading_ = true;
    const QUrl url(address);
    if (!addressAllowed(url)) {
        QSLogError("RssParser: refused feed address %@", address);
        fail();
        return;
    }
    // The manager is created once per parser and reused by later parse calls.
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // AlwaysNetwork bypasses the cache, and NoLessSafeRedirectPolicy refuses redirects from https
    // down to http.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        // 4xx and 5xx clear success_, while 1xx and 2xx set it. Other codes, such as 3xx, leave
        // the previous value untouched.
        const int code = status.toInt();
        QSLogInfo("RssParser: Response is an NSHTTPURLResponse: Response=%ld", long(code));
        if (code >= 400 && code <= 599)
            success_ = false;
        else if (code >= 100 && code <= 299)
            success_ = true;
        else
            QSLogInfo("RssParser: Status code is unknown.");
        // A missing Content-Length converts to 0, so only a declared oversize body is refused
        // here, before any of it is read.
        const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > maxFeedSize) {
            QSLogError("RssParser: feed of %lld bytes refused", static_cast<long long>(length));
            fail();
        }
    });
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        webData_ += reply_->readAll();
        // A running total catches bodies that send no Content-Length or a false one.
        if (webData_.size() > maxFeedSize) {
            QSLogError("RssParser: feed larger than %lld bytes refused", static_cast<long long>(maxFeedSize));
            fail();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &RssParser::finished);
}

void RssParser::fail()
{
    // reply_ is cleared before abort so that finished(), if it still runs, sees null and returns
    // at once. The completion always runs here with success_ false.
    if (reply_) {
        QNetworkReply *reply = reply_;
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    success_ = false;
    loading_ = false;
    if (onComplete_)
        onComplete_(this);
}

void RssParser::finished()
{
    QNetworkReply *reply = reply_;
    reply_ = nullptr;
    // Null when fail has already ended this load.
    if (!reply)
        return;
    reply->deleteLater();
    webData_ += reply->readAll();
    // A network error is ignored only when the server answered with a status that set success_.
    // For example, a 404 reports failure, but a 200 whose connection later broke goes on to parse
    // what arrived.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (reply->error() != QNetworkReply::NoError && (!answered || !success_)) {
        QSLogInfo("RssParser: load failed: %@", reply->errorString());
        success_ = false;
        loading_ = false;
        if (onComplete_)
            onComplete_(this);
        return;
    }
    // Checked again because the final readAll can push the body past the cap.
    if (webData_.size() > maxFeedSize) {
        fail();
        return;
    }
    // An empty body is not parsed, so the completion never runs, and success_ keeps whatever the
    // status set.
    if (!webData_.isEmpty())
        parseResponse(webData_);
    loading_ = false;
}

// currentElement_ changes only at start tags, so text after a child's end tag is stored under the
// child's name. Whitespace-only text was already dropped by the caller. Repeated categories "a"
// then "b" become "a, b"; other repeats are joined with no separator, so "ab" then "cd" give
// "abcd".
void RssParser::addText(const QString &element, const QString &text)
{
    QVariantMap &target = inItem_ ? itemsDictionary_ : root_;
    const QVariant old = target.value(element);
    if (!old.isValid())
        target.insert(element, text);
    else if (element == QStringLiteral("category"))
        target.insert(element, qsFormat("%@, %@", old.toString(), text));
    else
        target.insert(element, old.toString() + text);
}

void RssParser::parseResponse(const QByteArray &body)
{
    QXmlStreamReader xml(body);
    // With namespace processing off, qualifiedName keeps the prefix, so "content:encoded" stays
    // one key.
    xml.setNamespaceProcessing(false);
    QSLogDebug("RssParser: Started document.");
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            currentElement_ = xml.qualifiedName().toString().trimmed();
            // Matching is case-insensitive, and every item start clears the item map, so each item
            // begins empty.
            if (currentElement_.compare(QStringLiteral("item"), Qt::CaseInsensitive) == 0) {
                inItem_ = true;
                itemsDictionary_.clear();
            }
            break;
        case QXmlStreamReader::Characters: {
            const QString text = xml.text().toString().trimmed();
            if (!text.isEmpty() && !currentElement_.isEmpty())
                addText(currentElement_, text);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (xml.qualifiedName().compare(QStringLiteral("item"), Qt::CaseInsensitive) == 0) {
                inItem_ = false;
                // An item is appended only at its end tag, so an item left unclosed by a truncated
                // document is not kept.
                items_.append(itemsDictionary_);
                itemsDictionary_.clear();
            }
            break;
        default:
            break;
        }
    }
    // On a parse error the completion does not run, and items completed before the error stay in
    // items_.
    if (xml.hasError()) {
        QSLogInfo("RestResponse: Parsing error occurred.");
        parsed_ = false;
        loading_ = false;
        return;
    }
    parsed_ = true;
    loading_ = false;
    // Only dates that parse count. mostRecentItem_ is compared against its current value, so it
    // keeps the newest date seen.
    for (const QVariantMap &item : std::as_const(items_)) {
        const QDateTime date = rssDateValueFromString(item.value(QStringLiteral("pubDate")).toString());
        if (date.isValid() && (!mostRecentItem_.isValid() || date > mostRecentItem_))
            mostRecentItem_ = date;
    }
    if (onComplete_)
        onComplete_(this);
}

QDateTime RssParser::rssDateValueFromString(const QString &text)
{
    // [weekday ","] day month year hh:mm[:ss] zone
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(?:[A-Za-z]{3,9}\s*,\s*)?(\d{1,2})\s+([A-Za-z]{3})[A-Za-z]*\s+(\d{2,4})\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s+([A-Za-z]{1,3}|[+-]\d{4})\s*$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return {};
    // An unknown abbreviation makes indexOf return -1, giving month 0, which the check below
    // rejects.
    const int month = int(monthNames().indexOf(match.captured(2).toLower())) + 1;
    int year = match.captured(3).toInt();
    // Two-digit years pivot at 50, so 49 gives 2049 and 50 gives 1950. Three-digit years are
    // rejected.
    if (match.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    else if (match.captured(3).size() != 4)
        return {};
    const QDate date(year, month, match.captured(1).toInt());
    // Missing seconds capture as an empty string, and toInt of that is 0.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (month < 1 || !date.isValid() || !time.isValid())
        return {};
    const QString zone = match.captured(7).toUpper();
    int offsetMinutes = 0;
    if (zone.startsWith(QLatin1Char('+')) || zone.startsWith(QLatin1Char('-'))) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(3, 2).toInt();
        // For "-0230", hours is 2 and minutes is 30, giving an offset of -150 minutes.
        if (hours > 23 || minutes > 59)
            return {};
        offsetMinutes = (hours * 60 + minutes) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    } else if (zoneOffsets().contains(zone)) {
        offsetMinutes = zoneOffsets().value(zone);
    } else {
        return {};
    }
    // Subtracting the offset turns local time into UTC. For "5 March 14 9:05 -0230", the month
    // matches "Mar" (the trailing letters are skipped), the year becomes 2014, and 9:05 minus -150
    // minutes gives 11:35 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-qint64(offsetMinutes) * 60);
}
