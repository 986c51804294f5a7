#pragma once

#include "library/server/HTTPResponse.h"
#include "library/server/QS_HTTPHeaders.h"
#include "platform/Logger.h"

#include <QVariantMap>

// An in-memory body with extra headers; the ready-made text, data and dictionary responses.
class HTTPDataHeaderResponse : public HTTPResponse, public QS_HTTPHeaders
{
    QS_DECLARE_LOGGING
public:
    explicit HTTPDataHeaderResponse(const QByteArray &data = QByteArray()) : data_(data) {}

    // The text's UTF-8 bytes, as plain text.
    static std::unique_ptr<HTTPDataHeaderResponse> responseFromString(const QString &text);
    static std::unique_ptr<HTTPDataHeaderResponse> responseFromData(const QByteArray &data);
    // format "xml": the dictionary's XML inside the container element; otherwise JSON. JSON that
    // cannot be made gives an empty body.
    static std::unique_ptr<HTTPDataHeaderResponse> responseFromDictionary(const QVariantMap &dictionary,
                                                                          const QString &format,
                                                                          const QString &xmlContainer,
                                                                          bool pretty);

    const QByteArray &data() const { return data_; }
    const HTTPHeaderMap &qsHeaders() const { return qsHeaders_; }
    void setQsHeaders(const HTTPHeaderMap &headers) { qsHeaders_ = headers; }
    void qsAddHeaders(const HTTPHeaderMap &headers) override;

    void respond(const httplib::Request &request, httplib::Response &reply,
                 const std::shared_ptr<const std::atomic<bool>> &cancelled) const override;

private:
    QByteArray data_;
    HTTPHeaderMap qsHeaders_;
};
