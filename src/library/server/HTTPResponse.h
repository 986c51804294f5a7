#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

namespace httplib {
struct Request;
struct Response;
}

// A response of the on-device server, written into the HTTP library's reply. Byte ranges are
// resolved here against the real length, never by the library.
class HTTPResponse
{
public:
    struct ByteRange
    {
        qint64 first = 0;
        qint64 last = 0; // inclusive
    };
    // What a "Range" header asks of a body of the size: no value for "the whole body" (no header,
    // a form we do not serve, several ranges); first > last for a range that cannot be satisfied.
    static std::optional<ByteRange> requestedRange(const QByteArray &header, qint64 size);

    virtual ~HTTPResponse() = default;
    // Fills the reply. A streaming body stops as soon as cancelled turns true.
    virtual void respond(const httplib::Request &request, httplib::Response &reply,
                         const std::shared_ptr<const std::atomic<bool>> &cancelled) const = 0;
};
