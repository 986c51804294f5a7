#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

// `python3 -m http.server` serving a folder on loopback, the measure the on-device server is set
// beside.
namespace PythonHttpServer {

// Starts it in process on a port of python's own choosing and answers that port once it listens,
// 0 when it does not. A port found free here and let go again could be given to another program
// before python takes it, and the measure would then be of that program.
inline quint16 start(QProcess &process, const QString &folder)
{
    process.setStandardErrorFile(QProcess::nullDevice()); // a line per request
    process.start(QStringLiteral("python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                              QStringLiteral("0"), QStringLiteral("--bind"),
                                              QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), folder});
    // Said once it listens: "Serving HTTP on 127.0.0.1 port 40123 (http://127.0.0.1:40123/) ...".
    static const QRegularExpression serving(QStringLiteral("^Serving HTTP on \\S+ port (\\d+) "));
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (!process.canReadLine() && !process.waitForReadyRead(int(deadline.remainingTime())))
            return 0; // ended, or said nothing in time
        if (!process.canReadLine())
            continue;
        const QRegularExpressionMatch match = serving.match(QString::fromUtf8(process.readLine()));
        if (match.hasMatch())
            return quint16(match.captured(1).toUInt());
    }
    return 0;
}

} // namespace PythonHttpServer
