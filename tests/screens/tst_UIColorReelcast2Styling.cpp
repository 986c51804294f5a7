#include "screens/style/UIColorReelcast2Styling.h"

#include <QTest>

// The theme colours, exactly as the designers gave them.
class TestUIColorReelcast2Styling : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void colours_data();
    void colours();
};

void TestUIColorReelcast2Styling::colours_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("red");
    QTest::addColumn<double>("green");
    QTest::addColumn<double>("blue");
    QTest::newRow("blue") << UIColorReelcast2Styling::blueReelcast() << 84 / 255.0 << 175 / 255.0 << 216 / 255.0;
    QTest::newRow("grey") << UIColorReelcast2Styling::greyReelcast() << 0.6 << 0.6 << 0.6;
    // Not a rounded 255-scale triple.
    QTest::newRow("orange") << UIColorReelcast2Styling::orangeReelcast() << 0.992 << 0.569 << 0.114;
    QTest::newRow("app tint") << UIColorReelcast2Styling::qsAppTintColor() << 84 / 255.0 << 175 / 255.0 << 216 / 255.0;
}

void TestUIColorReelcast2Styling::colours()
{
    QFETCH(QColor, colour);
    QFETCH(double, red);
    QFETCH(double, green);
    QFETCH(double, blue);
    // QColor keeps 16 bits a component: exact to within one step of those.
    const double step = 1.0 / 65535.0;
    QVERIFY(qAbs(colour.redF() - red) <= step);
    QVERIFY(qAbs(colour.greenF() - green) <= step);
    QVERIFY(qAbs(colour.blueF() - blue) <= step);
    // Not rounded to the 255 scale: the orange would be 253, 145, 29 there.
    if (QTest::currentDataTag() == QByteArray("orange"))
        QVERIFY(qAbs(colour.redF() - 253 / 255.0) > step);
    QCOMPARE(colour.alphaF(), 1.0f);
}

QTEST_MAIN(TestUIColorReelcast2Styling)
#include "tst_UIColorReelcast2Styling.moc"
