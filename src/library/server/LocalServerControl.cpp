/*
 * Owns the application's single local HTTP server through one global pointer. startServer()
 * creates and starts it on demand, stopServer() stops and deletes it, and localhost() and
 * urlForLocalFile() build addresses from the port it ended up on. testServer() fetches "/test"
 * through fetchText(); when the answer is not "test", it replaces the server and checks once more.
 * install() wires the test and the sleep-delay hook into the central access factory.
 */
#include "library/server/LocalServerControl.h"

#include "foundation/NSDataQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/server/ReelcastHttpConnection.h"
#include "library/server/ReelcastHttpServer.h"
#include "platform/Paths.h"
#include "platform/ProcessTeardown.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <utility>

QS_DEFINE_LOGGING(LocalServerControl, 7)

namespace {

constexpr int TestTimeoutMs = 10000;

// Not left to static destruction: its threads are stopped before the program ends
// (ProcessTeardown).
ReelcastHttpServer *&theServer()
{
    static ReelcastHttpServer *server = nullptr;
    return server;
}

// Fetches the address and hands its body as text (empty when there is none) to done.
void fetchText(const QString &address, std::function<void(const QString &)> done)
{
    // A fresh manager is made for each fetch and owned by nothing; the finished handler schedules
    // deletion of both it and the reply.
    auto *manager = new QNetworkAccessManager;
    manager->setProxy(QNetworkProxy::NoProxy); // the server is on this machine
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(TestTimeoutMs);
    // AlwaysNetwork stops a cached answer from passing the test for a server that no longer
    // answers.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = manager->get(request);
    QObject::connect(reply, &QNetworkReply::finished, manager, [manager, reply, done = std::move(done)] {
        const QString text = NSDataQS::string(reply->readAll());
        reply->deleteLater();
        manager->deleteLater();
        // A null string from the decoder becomes an empty one, so an empty body and undecodable
        // bytes both reach done as empty text and fail the test.
        done(text.isNull() ? QString() : text);
    });
}

} // namespace

void LocalServerControl::install()
{
    CentralAccessFactory::sharedFactory().setServerTester([] { testServer(); });
    ReelcastHttpConnection::setDelaySleepHandler(
        [](double seconds) { CentralAccessFactory::sharedFactory().delaySleep(seconds); });
}

void LocalServerControl::uninstall()
{
    CentralAccessFactory::sharedFactory().setServerTester({});
    ReelcastHttpConnection::setDelaySleepHandler({});
}

ReelcastHttpServer *LocalServerControl::startServer()
{
    auto &server = theServer();
    if (server)
        return server;
    const QString root = Paths::documentsDir();
    Paths::ensureDir(root);
    server = new ReelcastHttpServer(root);
    // The teardown is registered each time a server is created; stopServer() acts on whichever
    // server the pointer holds at that moment.
    ProcessTeardown::add(&LocalServerControl::stopServer);
    QString error;
    // The server tries DefaultPort first; port 0 on the retry lets the system pick any free port.
    if (server->start(DefaultPort, &error)) {
        QSLogInfo("server started at first attempt on port %d", int(server->listeningPort()));
        return server;
    }
    QSLogError("server Error starting : %@", error);
    QSLogInfo("server retrying without specifying port");
    if (server->start(0, &error))
        QSLogInfo("server started on port %d", int(server->listeningPort()));
    else
        QSLogError("server Second error starting: %@", error);
    // The server is returned even when both starts failed, so callers get a non-null pointer after
    // this call.
    return server;
}

void LocalServerControl::stopServer()
{
    auto &server = theServer();
    if (!server)
        return;
    QSLogInfo("stopping http server");
    server->stop();
    // The pointer is cleared before the delete, so theServer() never yields the object being
    // destroyed.
    delete std::exchange(server, nullptr);
}

ReelcastHttpServer *LocalServerControl::server()
{
    return theServer();
}

QString LocalServerControl::localhost()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(startServer()->listeningPort());
}

QUrl LocalServerControl::urlForLocalFile(const QString &relativePath)
{
    QStringList components;
    // Empty components are skipped and each remaining one is escaped on its own, so "My Movie//a
    // b.ts" becomes "My%20Movie/a%20b.ts" and only the joining slashes separate components.
    for (const QString &component : relativePath.split(u'/', Qt::SkipEmptyParts))
        components << QString::fromLatin1(QUrl::toPercentEncoding(component));
    return QUrl(localhost() + QStringLiteral("/localFile/") + components.join(u'/'));
}

void LocalServerControl::testServer(std::function<void(bool)> done)
{
    const QString address = localhost() + QStringLiteral("/test");
    QSLogInfo("testing server at : %@", address);
    fetchText(address, [done = std::move(done)](const QString &text) {
        QSLogInfo("server test responded with : %@", text);
        if (text == QLatin1String("test")) {
            QSLogInfo("server tested out ok");
            if (done)
                done(true);
            return;
        }
        QSLogError("restarting server");
        stopServer();
        startServer();
        // The restarted server may listen on another port.
        fetchText(localhost() + QStringLiteral("/test"), [done](const QString &retried) {
            const bool ok = retried == QLatin1String("test");
            if (ok)
                QSLogInfo("server tested out ok");
            else
                QSLogError("server restart failed");
            if (done)
                done(ok);
        });
    });
}
