#pragma once

#include "library/server/HTTPResponse.h"
#include "library/server/QS_HTTPHeaders.h"

// A file with extra headers, served with byte ranges and streamed in chunks: never read whole.
class HTTPFileHeaderResponse : public HTTPResponse, public QS_HTTPHeaders
{
public:
    explicit HTTPFileHeaderResponse(const QString &filePath) : filePath_(filePath) {}

    // The content type by the file's extension ("ts" is "video/mp2t").
    static QString contentTypeForPath(const QString &path);

    const QString &filePath() const { return filePath_; }
    const HTTPHeaderMap &qsHeaders() const { return qsHeaders_; }
    void setQsHeaders(const HTTPHeaderMap &headers) { qsHeaders_ = headers; }
    void qsAddHeaders(const HTTPHeaderMap &headers) override;

    // A file that cannot be opened is answered as not found.
    void respond(const httplib::Request &request, httplib::Response &reply,
                 const std::shared_ptr<const std::atomic<bool>> &cancelled) const override;

private:
    QString filePath_;
    HTTPHeaderMap qsHeaders_;
};
