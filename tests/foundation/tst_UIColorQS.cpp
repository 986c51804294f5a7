/*
 * Checks that UIColorQS::colorWithDigitalColorMeterString reads tab-separated red, green and blue
 * percentages into an opaque QColor. Each row gives the text, whether a valid colour is expected,
 * and the channels it should hold; for example "50\t25.5\t0" gives 0.5, 0.255 and 0.
 */
#include "foundation/UIColorQS.h"

#include <QTest>

class TestUIColorQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parses_data();
    void parses();
};

void TestUIColorQS::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<float>("red");
    QTest::addColumn<float>("green");
    QTest::addColumn<float>("blue");
    QTest::newRow("meter text") << "50\t25.5\t0" << true << 0.5f << 0.255f << 0.0f;
    QTest::newRow("extra pieces ignored") << "100\t0\t10\t77" << true << 1.0f << 0.0f << 0.1f;
    QTest::newRow("leading number of a piece") << " 40%\tx\t60" << true << 0.4f << 0.0f << 0.6f;
    // Out-of-range pieces are clamped, so 150 becomes 1.0 and -5 becomes 0.0.
    QTest::newRow("clamped") << "150\t-5\t50" << true << 1.0f << 0.0f << 0.5f;
    QTest::newRow("too few pieces") << "50\t25" << false << 0.0f << 0.0f << 0.0f;
}

void TestUIColorQS::parses()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(float, red);
    QFETCH(float, green);
    QFETCH(float, blue);
    const QColor color = UIColorQS::colorWithDigitalColorMeterString(text);
    QCOMPARE(color.isValid(), valid);
    if (!valid)
        return;
    // Channels are compared within 0.001 because QColor stores them at limited precision, so 0.255
    // does not come back exact.
    QVERIFY(qAbs(color.redF() - red) < 1e-3f);
    QVERIFY(qAbs(color.greenF() - green) < 1e-3f);
    QVERIFY(qAbs(color.blueF() - blue) < 1e-3f);
    QCOMPARE(color.alphaF(), 1.0f);
}

QTEST_GUILESS_MAIN(TestUIColorQS)
#include "tst_UIColorQS.moc"
