#pragma once

#include "library/server/HTTPResponse.h"
#include "platform/Logger.h"

#include <QString>
#include <functional>

// The routes of the on-device server, made for each request. "/test" answers "test";
// "/localFile/<path below the document root>" answers a playlist ("…m3u8") rewritten to be safe
// to play, or the file itself; everything else is not found. Runs on the server's threads.
class ReelcastHttpConnection
{
    QS_DECLARE_LOGGING
public:
    static inline const QString LocalFilePrefix = QStringLiteral("/localFile/");

    explicit ReelcastHttpConnection(const QString &documentRoot) : documentRoot_(documentRoot) {}

    // What keeps the device awake while local files are served (called from the server's threads
    // with 60 s for every "/localFile/" request). Install at start-up; none by default.
    static void setDelaySleepHandler(std::function<void(double seconds)> handler);

    // The regular file that a "/localFile/…" URI (as sent, with or without a query) names below
    // the document root, as a canonical path; a null string for anything else. The path is
    // percent-decoded once; "..", NUL and backslash are refused, and so is any path whose real
    // location (symbolic links followed) is not inside the document root.
    QString filePathForURI(const QString &uri) const;

    // The response for the method and URI (as sent); nothing means not found.
    std::unique_ptr<HTTPResponse> myHttpResponseForMethod(const QString &method, const QString &uri) const;

private:
    QString documentRoot_;
};
