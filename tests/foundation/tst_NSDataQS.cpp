/*
 * Checks NSDataQS::string, which turns bytes into text only when they are valid UTF-8. Empty data
 * gives empty, non-null text, and invalid bytes, cut-off sequences and overlong forms all give a
 * null string.
 */
#include "foundation/NSDataQS.h"

#include <QTest>

class TestNSDataQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodes_data();
    void decodes();
};

void TestNSDataQS::decodes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text"); // null for nil
    QTest::newRow("ascii") << QByteArray("movie") << QString("movie");
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9") << QString::fromUtf8("caf\xc3\xa9");
    QTest::newRow("empty is empty text") << QByteArray() << QString("");
    QTest::newRow("invalid byte") << QByteArray("a\xff" "b") << QString();
    QTest::newRow("truncated sequence") << QByteArray("caf\xc3") << QString();
    QTest::newRow("overlong form") << QByteArray("\xc0\xaf") << QString();
}

void TestNSDataQS::decodes()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    const QString result = NSDataQS::string(data);
    // Nullness is checked on its own because comparing a null and an empty QString with QCOMPARE
    // succeeds.
    QCOMPARE(result.isNull(), text.isNull());
    QCOMPARE(result, text);
}

QTEST_GUILESS_MAIN(TestNSDataQS)
#include "tst_NSDataQS.moc"
