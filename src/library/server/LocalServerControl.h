#pragma once

#include "platform/Logger.h"

#include <QString>
#include <QUrl>
#include <functional>

class ReelcastHttpServer;

// The one on-device HTTP server of the application, serving the local movie folder: started on
// first need on port 54340 (any free port when that is taken), tested each time the application
// comes to the front, restarted when the test fails. Main thread only.
class LocalServerControl
{
    QS_DECLARE_LOGGING
public:
    static constexpr quint16 DefaultPort = 54340;

    // Hooks the server into the central access factory at start-up: the factory's test on coming
    // to the front runs testServer(), and every "/localFile/" request keeps the device awake for
    // 60 s through the factory's delaySleep(). uninstall() undoes both (for tests).
    static void install();
    static void uninstall();

    // Starts the server when there is none; answers it (not running when both attempts failed).
    static ReelcastHttpServer *startServer();
    // Stops and drops the server, when there is one; ProcessTeardown calls it before the program
    // ends.
    static void stopServer();
    // The server, or none before the first start.
    static ReelcastHttpServer *server();
    // "http://127.0.0.1:<port>" after startServer(): the player runs on this machine, and the
    // server listens on loopback only.
    static QString localhost();
    // The address of a file or copy folder's file below the local movie folder, e.g.
    // "My Movie/stream.m3u8", each path component percent-escaped.
    static QUrl urlForLocalFile(const QString &relativePath);
    // Fetches localhost() + "/test"; anything but "test" restarts the server and tries once more.
    // done (optional) learns whether the server answered "test" in the end.
    static void testServer(std::function<void(bool ok)> done = {});
};
