#include "foundation/NSURLQS.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// dumpURL writes to Qt's message handler (the console); the test takes its place meanwhile.
QStringList captured;
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured.append(message);
}

QStringList dump(const QUrl &url)
{
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    NSURLQS::dumpURL(url);
    qInstallMessageHandler(previous);
    return captured;
}
} // namespace

class TestNSURLQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parameters_data();
    void parameters();
    void directories();
    void dumpHidesPassword();
    void dumpListsEveryPart();
};

void TestNSURLQS::parameters_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // null for nil
    QTest::newRow("query") << "http://h/p?a=1&b=Two%20Words" << "b" << "Two%20Words";
    QTest::newRow("first match") << "http://h/p?a=1&a=2" << "a" << "1";
    QTest::newRow("name must be followed by =") << "http://h/p?ab=1&a=2" << "a" << "2";
    QTest::newRow("missing") << "http://h/p?a=1" << "c" << QString();
    QTest::newRow("no query") << "http://h/p" << "a" << QString();
    QTest::newRow("empty value") << "http://h/p?a=" << "a" << "";
    QTest::newRow("path parameters win") << "http://h/p;a=x?a=y" << "a" << "x";
    QTest::newRow("fragment is part of the text") << "http://h/p?a=1#top" << "a" << "1#top";
}

void TestNSURLQS::parameters()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(QString, value);
    const QString result = NSURLQS::valueForParameter(QUrl(url), name);
    QCOMPARE(result, value);
    QCOMPARE(result.isNull(), value.isNull());
}

void TestNSURLQS::directories()
{
    TempDataRoot root;
    QDir().mkpath(root.path() + "/folder");
    QFile file(root.path() + "/file");
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(NSURLQS::isDirectory(QUrl::fromLocalFile(root.path() + "/folder")));
    QVERIFY(!NSURLQS::isDirectory(QUrl::fromLocalFile(root.path() + "/file")));
    QVERIFY(!NSURLQS::isDirectory(QUrl::fromLocalFile(root.path() + "/missing")));
    QVERIFY(!NSURLQS::isDirectory(QUrl("http://127.0.0.1/")));
}

void TestNSURLQS::dumpHidesPassword()
{
    const QStringList lines = dump(QUrl("http://user:s3cr%65tPw@127.0.0.1:8080/a/../b;p=1?q=2#frag"));
    QCOMPARE(lines.size(), 17);
    for (const QString &line : lines) {
        QVERIFY2(!line.contains("s3cr"), qPrintable(line));
        QVERIFY2(!line.contains("etPw"), qPrintable(line));
    }
    QVERIFY(lines.contains("password: <redacted>"));
    QVERIFY(lines.contains("user: user"));
    QVERIFY(lines.contains("url: http://user@127.0.0.1:8080/a/../b;p=1?q=2#frag"));
}

void TestNSURLQS::dumpListsEveryPart()
{
    const QStringList lines = dump(QUrl("http://127.0.0.1:8080/a/../b;p=1?q=2#frag"));
    const QStringList expected{
        "url: http://127.0.0.1:8080/a/../b;p=1?q=2#frag",
        "absoluteString: http://127.0.0.1:8080/a/../b;p=1?q=2#frag",
        "absoluteURL: http://127.0.0.1:8080/a/../b;p=1?q=2#frag",
        "base: (null)",
        "fragment: frag",
        "host: 127.0.0.1",
        "parameterString: p=1",
        "password: (null)",
        "path: /a/../b",
        "port: 8080",
        "query: q=2",
        "rel path: /a/../b",
        "rel string: http://127.0.0.1:8080/a/../b;p=1?q=2#frag",
        "res spec: //127.0.0.1:8080/a/../b;p=1?q=2#frag",
        "scheme: http",
        "standardizedURL: http://127.0.0.1:8080/b;p=1?q=2#frag",
        "user: (null)",
    };
    QCOMPARE(lines, expected);
}

QTEST_GUILESS_MAIN(TestNSURLQS)
#include "tst_NSURLQS.moc"
