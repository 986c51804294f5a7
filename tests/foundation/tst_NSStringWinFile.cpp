#include "foundation/NSStringWinFile.h"

#include <QTest>

class TestNSStringWinFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parent_data();
    void parent();
};

void TestNSStringWinFile::parent_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("parent");
    QTest::newRow("network folder") << "//server/share/dir" << "//server/share";
    QTest::newRow("network share") << "//server/share" << "//server";
    QTest::newRow("network server") << "//server" << "/";
    QTest::newRow("unix path") << "/a/b" << "/a";
    QTest::newRow("child of root") << "/a" << "/";
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("bare name") << "name" << "/";
    QTest::newRow("relative") << "a/b" << "a";
    QTest::newRow("trailing slash") << "/a/b/" << "/a";
    QTest::newRow("repeated slashes") << "/a//b" << "/a";
    QTest::newRow("empty") << "" << "/";
}

void TestNSStringWinFile::parent()
{
    QFETCH(QString, path);
    QFETCH(QString, parent);
    QCOMPARE(NSStringWinFile::winStringByDeletingLastPathComponent(path), parent);
}

QTEST_GUILESS_MAIN(TestNSStringWinFile)
#include "tst_NSStringWinFile.moc"
