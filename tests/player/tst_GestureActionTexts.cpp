/*
 * Table-driven checks of the display texts for action codes, of the sign and unit rules for skip
 * and volume texts built from an amount, and of how gestures and actions pair with their
 * opposites. Each _data function fills rows that the matching test function fetches and compares
 * with GestureActionTexts or GestureMap.
 */
#include "player/overlay/GestureActionTexts.h"
#include "player/overlay/GestureMap.h"

#include <QTest>

class TestGestureActionTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void texts_data();
    void texts();
    void skipAndVolumeTexts_data();
    void skipAndVolumeTexts();
    void pairs_data();
    void pairs();
};

void TestGestureActionTexts::texts_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("text");
    // Codes come in blocks of hundreds. A code just past the end of a block (7, 114, 204, 306) or
    // outside any block (99, -3) gives an empty string, and both 0 and 1 read Do nothing.
    const std::pair<int, const char *> table[] = {
        {0, "Do nothing"},
        {1, "Do nothing"},
        {2, "Show / hide controls"},
        {3, "Play / Pause"},
        {4, "Go to start"},
        {5, "Normal speed"},
        {6, "Mute / unmute"},
        {7, ""},
        {99, ""},
        {100, "Smart seek backwards"},
        {101, "Smart seek forwards"},
        {102, "Skip -3 seconds"},
        {103, "Skip +3 seconds"},
        {104, "Skip -5 seconds"},
        {105, "Skip +5 seconds"},
        {106, "Skip -10 seconds"},
        {107, "Skip +10 seconds"},
        {108, "Skip -30 seconds"},
        {109, "Skip +30 seconds"},
        {110, "Skip -60 seconds"},
        {111, "Skip +60 seconds"},
        {112, "Skip -5 minutes"},
        {113, "Skip +5 minutes"},
        {114, ""},
        {200, "Slower"},
        {201, "Faster"},
        {202, "Decrease screen brightness"},
        {203, "Increase screen brightness"},
        {204, ""},
        {300, "Volume -1%"},
        {301, "Volume +1%"},
        {302, "Volume -5%"},
        {303, "Volume +5%"},
        {304, "Volume -10%"},
        {305, "Volume +10%"},
        {306, ""},
        {-3, ""},
    };
    // Each row is named after its code, so a failure points straight at the code.
    for (const auto &[action, text] : table)
        QTest::addRow("action %d", action) << action << QString::fromLatin1(text);
}

void TestGestureActionTexts::texts()
{
    QFETCH(int, action);
    QFETCH(QString, text);
    QCOMPARE(GestureActionTexts::stringForAction(action), text);
}

void TestGestureActionTexts::skipAndVolumeTexts_data()
{
    QTest::addColumn<bool>("skip");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QString>("text");
    // Skip texts always carry a sign, even for 0, while a volume of 0 has none.
    QTest::newRow("skip 0") << true << 0 << "Skip -0 seconds";
    QTest::newRow("skip 60 in seconds") << true << 60 << "Skip +60 seconds";
    // Amounts beyond 60 are shown in whole minutes with the remainder dropped: 61 gives +1 and 150
    // gives +2, while 60 itself stays in seconds.
    QTest::newRow("skip 61 in minutes") << true << 61 << "Skip +1 minutes";
    QTest::newRow("skip -300") << true << -300 << "Skip -5 minutes";
    QTest::newRow("skip 150 whole minutes") << true << 150 << "Skip +2 minutes";
    QTest::newRow("volume 0") << false << 0 << "Volume 0%";
    QTest::newRow("volume -7") << false << -7 << "Volume -7%";
    QTest::newRow("volume 12") << false << 12 << "Volume +12%";
}

void TestGestureActionTexts::skipAndVolumeTexts()
{
    QFETCH(bool, skip);
    QFETCH(int, amount);
    QFETCH(QString, text);
    QCOMPARE(skip ? GestureActionTexts::skipString(amount) : GestureActionTexts::volumeString(amount), text);
}

void TestGestureActionTexts::pairs_data()
{
    QTest::addColumn<bool>("gesture");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("paired");
    // In the listed rows an even code pairs with the next one up and an odd code with the one
    // below, for gestures and actions alike; codes without a partner, such as 1, 4, 22, 114 or
    // 306, give 0.
    const std::tuple<bool, int, int> table[] = {
        {true, 10, 11}, {true, 11, 10}, {true, 12, 13}, {true, 13, 12}, {true, 14, 15}, {true, 17, 16},
        {true, 18, 19}, {true, 21, 20}, {true, 1, 0},   {true, 4, 0},   {true, 22, 0},  {false, 100, 101},
        {false, 101, 100}, {false, 108, 109}, {false, 113, 112}, {false, 200, 201}, {false, 203, 202},
        {false, 300, 301}, {false, 305, 304}, {false, 4, 0}, {false, 114, 0}, {false, 306, 0},
    };
    for (const auto &[gesture, code, paired] : table)
        QTest::addRow("%s %d", gesture ? "gesture" : "action", code) << gesture << code << paired;
}

void TestGestureActionTexts::pairs()
{
    QFETCH(bool, gesture);
    QFETCH(int, code);
    QFETCH(int, paired);
    // The gesture column chooses which of the two pairing functions is checked.
    QCOMPARE(gesture ? GestureMap::pairedGesture(code) : GestureActionTexts::pairedAction(code), paired);
}

QTEST_GUILESS_MAIN(TestGestureActionTexts)
#include "tst_GestureActionTexts.moc"
