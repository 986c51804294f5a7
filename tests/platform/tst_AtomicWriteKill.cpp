#include "platform/Paths.h"
#include "platform/PlistCodec.h"
#include "support/TempDataRoot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <csignal>

namespace {
constexpr int Kills = 20;

// As the child writes it.
QString payload(qint64 round)
{
    return QStringLiteral("round %1 ").arg(round).repeated(int(50 + round % 400));
}

// The round a value holds, or -1 when it is not a whole one.
qint64 roundOf(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const qint64 round = map.value("round").toLongLong();
    return round > 0 && map.value("payload").toString() == payload(round) ? round : -1;
}

QJsonObject readJson(const QString &path, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = path + ": " + file.errorString();
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        *problem = path + ": torn (" + error.errorString() + ")";
    return document.object();
}

// The round under the keys in a settings file (the first key a stored value, the others inside
// it): 0 when there is no file yet, -1 (with the problem) when it is not whole.
qint64 settingsRound(const QString &path, const QStringList &keys, QString *problem)
{
    if (!QFileInfo::exists(path))
        return 0;
    const QJsonObject root = readJson(path, problem);
    bool ok = false;
    QVariant value = PlistCodec::decode(root.value("values").toObject().value(keys.first()), &ok);
    for (qsizetype i = 1; i < keys.size(); ++i)
        value = value.toMap().value(keys.at(i));
    const qint64 round = roundOf(value);
    if (problem->isEmpty() && (root.value("format") != "ReelcastSettings" || !ok || round < 0))
        *problem = path + ": not a whole settings file";
    return problem->isEmpty() ? round : -1;
}

qint64 cloudRecordRound(QString *problem)
{
    const QDir folder(Paths::cloudDir() + "/KeyValueStore");
    const QStringList records = folder.entryList({"*.json"}, QDir::Files);
    if (records.isEmpty())
        return 0;
    if (records.size() != 1) {
        *problem = "records: " + records.join(' ');
        return -1;
    }
    const QJsonObject root = readJson(folder.filePath(records.first()), problem);
    bool ok = false;
    const qint64 round = roundOf(PlistCodec::decode(root.value("value"), &ok));
    if (problem->isEmpty() && (root.value("format") != "ReelcastCloudRecord" || root.value("key") != "value" || !ok
                               || round < 0))
        *problem = records.first() + ": not a whole cloud record";
    return problem->isEmpty() ? round : -1;
}

qint64 savedRemotesRound(QString *problem)
{
    const QString path = Paths::appSupportDir() + "/savedRemotes";
    if (!QFileInfo::exists(path))
        return 0;
    const QJsonArray remotes = readJson(path, problem).value("remotes").toArray();
    if (!problem->isEmpty())
        return -1;
    static const QRegularExpression keyPattern("^saved-(\\d+)-(\\d+)$");
    const qint64 round = keyPattern.match(remotes.first().toObject().value("savedRemotePasswordKey").toString())
                             .captured(1)
                             .toLongLong();
    bool whole = round > 0 && remotes.size() == round % 300 + 1;
    for (qsizetype i = 0; whole && i < remotes.size(); ++i) {
        const QJsonObject remote = remotes.at(i).toObject();
        whole = remote.value("savedRemotePasswordKey") == QStringLiteral("saved-%1-%2").arg(round).arg(i + 1)
                && remote.value("name") == payload(round).left(int(21 + i))
                && remote.value("host") == QStringLiteral("http://127.0.0.1:%1").arg(i + 1);
    }
    if (!whole)
        *problem = path + ": not a whole archive";
    return whole ? round : -1;
}

// Files the stores moved aside because they could not read them.
QStringList setAside(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(".damaged-") || path.contains(".unreadable-"))
            found << path;
    }
    return found;
}

// Temporary files a kill left behind (the sign that it landed inside a write).
int leftTemporaries(const QString &root)
{
    static const QRegularExpression temporary("^(settings\\.json|cloud\\.json|savedRemotes|\\w+\\.json)"
                                              "\\.[A-Za-z0-9]{6}$");
    int count = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (temporary.match(name).hasMatch())
            ++count;
    }
    return count;
}
} // namespace

class TestAtomicWriteKill : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filesStayWholeThroughKills();
};

void TestAtomicWriteKill::filesStayWholeThroughKills()
{
    TempDataRoot root;
    const quint32 seed = qEnvironmentVariableIsSet("REELCAST_KILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("REELCAST_KILL_SEED"))
                             : 14u;
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);

    // Each file, with the child's line that says a round of it is finished (the cloud store writes
    // its record, then its local copy).
    const QMap<QString, QString> files{
        {"settings", "settings"}, {"cloud record", "cloud"}, {"cloud copy", "cloud"}, {"remotes", "remotes"}};
    // The round each file held at the last look (0: not written yet).
    QMap<QString, qint64> held;
    for (const QString &file : files.keys())
        held[file] = 0;
    qint64 start = 1;
    for (int run = 0; run < Kills; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(REELCAST_ATOMIC_WRITE_CHILD, {QString::number(start)});
        QVERIFY2(child.waitForStarted(30000), qPrintable(child.errorString()));

        // The kill lands inside the writing loop: after a first whole round of settings, at a
        // random moment of the rounds that follow.
        QByteArray out;
        const QDeadlineTimer deadline(120000);
        while (!out.contains("settings ") && child.state() == QProcess::Running && !deadline.hasExpired()) {
            child.waitForReadyRead(1000);
            out += child.readAllStandardOutput();
        }
        QVERIFY2(out.contains("settings "), child.readAllStandardError().constData());
        // Not a wait for anything: the delay only picks where the kill lands.
        QThread::usleep(random.bounded(150000));
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        out += child.readAllStandardOutput();

        // The rounds the child finished, per file.
        QMap<QString, qint64> finished;
        for (const QByteArray &line : out.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                finished.insert(QString::fromLatin1(parts[0]), parts[1].toLongLong());
        }

        QString problem;
        QMap<QString, qint64> now;
        now["settings"] = settingsRound(Paths::preferencesDir() + "/settings.json", {"value"}, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        now["cloud record"] = cloudRecordRound(&problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        now["cloud copy"] = settingsRound(Paths::preferencesDir() + "/cloud.json", {"values", "value"}, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        now["remotes"] = savedRemotesRound(&problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(setAside(root.path()), QStringList());

        // Each file holds the last version finished or the one being written: never older, never torn.
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString &file = it.key();
            const QString &line = it.value();
            const qint64 oldRound = finished.contains(line) ? finished[line] : held[file];
            const qint64 newRound = finished.contains(line) ? finished[line] + 1 : start;
            const qint64 round = now[file];
            QVERIFY2(round == oldRound || round == newRound,
                     qPrintable(QStringLiteral("run %1: %2 holds round %3, expected %4 or %5")
                                    .arg(run)
                                    .arg(file)
                                    .arg(round)
                                    .arg(oldRound)
                                    .arg(newRound)));
            held[file] = round;
        }
        start = *std::max_element(held.cbegin(), held.cend()) + 1;
    }
    qInfo("%d temporary files left by kills inside a write", leftTemporaries(root.path()));
}

QTEST_GUILESS_MAIN(TestAtomicWriteKill)
#include "tst_AtomicWriteKill.moc"
