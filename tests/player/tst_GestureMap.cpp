/*
 * Checks the default map from gestures to actions, and the name and icon file name given for each
 * gesture code. Test functions fetch rows of codes and compare them with the GestureMap results.
 */
#include "player/overlay/GestureMap.h"

#include <QTest>

class TestGestureMap : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultMap_data();
    void defaultMap();
    void names_data();
    void names();
};

void TestGestureMap::defaultMap_data()
{
    QTest::addColumn<int>("gesture");
    QTest::addColumn<int>("action");
    // Gestures 3, 4 and 19 expect 0, meaning no action is assigned; the lookup below treats a
    // missing key the same way.
    const std::pair<int, int> table[] = {{1, 2},    {2, 3},    {3, 0},    {4, 0},   {10, 100}, {11, 101},
                                         {12, 304}, {13, 305}, {14, 112}, {15, 113}, {16, 200}, {17, 201},
                                         {18, 4},   {19, 0},   {20, 202}, {21, 203}};
    for (const auto &[gesture, action] : table)
        QTest::addRow("gesture %d", gesture) << gesture << action;
}

void TestGestureMap::defaultMap()
{
    QFETCH(int, gesture);
    QFETCH(int, action);
    const QVariantMap map = GestureMap::defaultGestureMap();
    // Keys are the gesture number written as a string, and a missing key reads as 0.
    QCOMPARE(map.value(QString::number(gesture), 0).toInt(), action);
    // Each assigned action must be stored as a 64-bit integer, not merely as some value
    // convertible to int.
    if (action != 0)
        QCOMPARE(map.value(QString::number(gesture)).typeId(), QMetaType::LongLong);
}

void TestGestureMap::names_data()
{
    QTest::addColumn<int>("gesture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::newRow("tap") << 1 << "Tap" << "tap.png";
    QTest::newRow("double tap") << 2 << "Double tap" << "doubleTap.png";
    QTest::newRow("3 finger tap") << 4 << "3 finger tap" << "3tap.png";
    QTest::newRow("swipe up") << 13 << "Swipe up" << "up.png";
    QTest::newRow("2 finger left") << 14 << "2 finger swipe left" << "2left.png";
    QTest::newRow("3 finger up") << 21 << "3 finger swipe up" << "3up.png";
    // Codes with no gesture, whether inside the range or past it, give an empty name and an empty
    // icon.
    QTest::newRow("no gesture 7") << 7 << "" << "";
    QTest::newRow("out of range") << 22 << "" << "";
}

void TestGestureMap::names()
{
    QFETCH(int, gesture);
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QCOMPARE(GestureMap::stringForGesture(gesture), name);
    QCOMPARE(GestureMap::iconForGesture(gesture), icon);
}

QTEST_GUILESS_MAIN(TestGestureMap)
#include "tst_GestureMap.moc"
