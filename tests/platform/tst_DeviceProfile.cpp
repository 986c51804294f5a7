/*
 * Checks DeviceProfile, one shared object whose screen size, scale, idiom, model, system version
 * and orientations come from the primary screen and the machine until a setter overrides them.
 * cleanup calls resetForTesting after every test function and data row, so values set by one test
 * are cleared before the next; setValuesWinUntilReset also calls it mid-test to check the restore.
 * The model string is read from a chassis-type file whose path the test points at a temporary
 * file. The orientation test sets a sensor value and a forced value, asks the profile to rotate,
 * then reads back the interface orientation.
 */
#include "platform/DeviceProfile.h"

#include <QGuiApplication>
#include <QFile>
#include <QScreen>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

class TestDeviceProfile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void idiomForSize_data();
    void idiomForSize();
    void followsThePrimaryScreenUntilSet();
    void setValuesWinUntilReset();
    void modelIsTheKindOfMachine_data();
    void modelIsTheKindOfMachine();
    void rotationFollowsTheForcedOrientation_data();
    void rotationFollowsTheForcedOrientation();
};

// QTest calls this after each test function and after each data row.
void TestDeviceProfile::cleanup()
{
    DeviceProfile::resetForTesting();
}

void TestDeviceProfile::idiomForSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<DeviceProfile::Idiom>("idiom");
    QTest::newRow("phone portrait") << QSize(320, 568) << DeviceProfile::Idiom::Phone;
    QTest::newRow("phone landscape") << QSize(736, 414) << DeviceProfile::Idiom::Phone;
    // The rows pin the boundary on the shorter side: 1024 by 767 is still Phone, while 1024 by 768
    // and 768 by 1024 are Tablet, and a long side of 1024 alone does not make a tablet.
    QTest::newRow("767 short side") << QSize(1024, 767) << DeviceProfile::Idiom::Phone;
    QTest::newRow("tablet landscape") << QSize(1024, 768) << DeviceProfile::Idiom::Tablet;
    QTest::newRow("tablet portrait") << QSize(768, 1024) << DeviceProfile::Idiom::Tablet;
    // A default QSize is -1 by -1; it falls to Phone.
    QTest::newRow("empty") << QSize() << DeviceProfile::Idiom::Phone;
}

void TestDeviceProfile::idiomForSize()
{
    QFETCH(QSize, size);
    QTEST(DeviceProfile::idiomForSize(size), "idiom");
}

void TestDeviceProfile::followsThePrimaryScreenUntilSet()
{
    // sharedInstance hands out the same object on every call; nothing has been set since the last
    // reset, so each getter should report the live screen.
    const DeviceProfile &device = DeviceProfile::sharedInstance();
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QCOMPARE(device.screenSize(), screen->geometry().size());
    QCOMPARE(device.screenScale(), screen->devicePixelRatio());
    // The default idiom is derived from the screen size by the same rule idiomForSize applies.
    QCOMPARE(device.idiom(), DeviceProfile::idiomForSize(screen->geometry().size()));
    // Only non-empty, since the real values depend on the machine the test runs on.
    QVERIFY(!device.model().isEmpty());
    QVERIFY(!device.systemVersion().isEmpty());
    // A desktop has no orientation sensor; the interface stands as the screen does.
    QCOMPARE(device.deviceOrientation(), int(DeviceProfile::OrientationUnknown));
    QCOMPARE(device.interfaceOrientation(), int(DeviceProfile::OrientationPortrait));
}

void TestDeviceProfile::setValuesWinUntilReset()
{
    DeviceProfile &device = DeviceProfile::sharedInstance();
    // Saved before any setter so the reset can be checked against it.
    const QSize screenSize = device.screenSize();
    device.setScreenSize(QSize(1024, 768));
    // Setting only the size changes the derived idiom: a shorter side of 768 gives Tablet.
    QCOMPARE(device.idiom(), DeviceProfile::Idiom::Tablet); // follows the set size
    device.setIdiom(DeviceProfile::Idiom::Phone);
    // An explicit idiom overrides the one derived from the size, which still says Tablet.
    QCOMPARE(device.idiom(), DeviceProfile::Idiom::Phone);
    device.setScreenScale(2.0);
    device.setModel("Model");
    device.setSystemVersion("OS 9");
    QCOMPARE(device.screenSize(), QSize(1024, 768));
    QCOMPARE(device.screenScale(), 2.0);
    QCOMPARE(device.model(), QString("Model"));
    QCOMPARE(device.systemVersion(), QString("OS 9"));
    DeviceProfile::resetForTesting();
    QCOMPARE(device.screenSize(), screenSize);
    // The model is only checked to differ, because its default depends on the machine's chassis
    // file.
    QVERIFY(device.model() != QString("Model"));
}

void TestDeviceProfile::modelIsTheKindOfMachine_data()
{
    // The firmware's chassis type file as the kernel writes it (null: no such file).
    QTest::addColumn<QByteArray>("chassisType");
    QTest::addColumn<QString>("model");
    QTest::newRow("desktop") << QByteArray("3\n") << "Desktop";
    QTest::newRow("low-profile desktop") << QByteArray("4\n") << "Desktop";
    QTest::newRow("tower") << QByteArray("7\n") << "Desktop";
    QTest::newRow("all in one") << QByteArray("13\n") << "Desktop";
    QTest::newRow("mini PC") << QByteArray("35\n") << "Desktop";
    QTest::newRow("portable") << QByteArray("8\n") << "Laptop";
    QTest::newRow("laptop") << QByteArray("9\n") << "Laptop";
    QTest::newRow("notebook") << QByteArray("10\n") << "Laptop";
    QTest::newRow("sub notebook") << QByteArray("14\n") << "Laptop";
    QTest::newRow("convertible") << QByteArray("31\n") << "Laptop";
    QTest::newRow("detachable") << QByteArray("32\n") << "Laptop";
    QTest::newRow("tablet") << QByteArray("30\n") << "Tablet";
    QTest::newRow("other, as virtual machines say") << QByteArray("1\n") << "Computer";
    QTest::newRow("unknown") << QByteArray("2\n") << "Computer";
    QTest::newRow("server") << QByteArray("17\n") << "Computer";
    QTest::newRow("rack mount") << QByteArray("23\n") << "Computer";
    QTest::newRow("beyond the table") << QByteArray("99\n") << "Computer";
    QTest::newRow("no number") << QByteArray("laptop\n") << "Computer";
    // An empty file exists but holds nothing; compare the null row below, where no file is written
    // at all.
    QTest::newRow("empty") << QByteArray("") << "Computer";
    // The digits would parse as 9, which the laptop row maps to Laptop, yet this row expects
    // Computer, so a zero-padded overlong value is not accepted as a number.
    QTest::newRow("a number too long to be one") << QByteArray("000000009\n") << "Computer";
    QTest::newRow("no firmware tables") << QByteArray() << "Computer";
}

void TestDeviceProfile::modelIsTheKindOfMachine()
{
    QFETCH(QByteArray, chassisType);
    // A fresh folder per row, so a file from an earlier row cannot remain for the row without
    // firmware tables.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chassis_type"));
    if (!chassisType.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(chassisType), chassisType.size());
    }
    DeviceProfile &device = DeviceProfile::sharedInstance();
    // The profile reads the model from this path, so model() reflects this row's file.
    device.setChassisTypeFile(path);
    QTEST(device.model(), "model");
    // Never the kernel and processor names a person does not know the machine by.
    QVERIFY(!device.model().contains(QSysInfo::kernelType(), Qt::CaseInsensitive));
    QVERIFY(!device.model().contains(QSysInfo::currentCpuArchitecture()));
}

void TestDeviceProfile::rotationFollowsTheForcedOrientation_data()
{
    QTest::addColumn<int>("sensor");
    QTest::addColumn<int>("forced");
    QTest::addColumn<int>("interface");
    // A forced value of 0 leaves the sensor in charge. The rows show the interface taking the
    // forced or sensor value, except that sensor 0 (unknown) and 5 (face up), with nothing forced,
    // leave it at 1, which the row names call portrait.
    QTest::newRow("sensor landscape") << 3 << 0 << 3;
    QTest::newRow("forced over the sensor") << 1 << 4 << 4;
    QTest::newRow("forced while unknown") << 0 << 2 << 2;
    QTest::newRow("unknown keeps portrait") << 0 << 0 << 1;
    QTest::newRow("face up keeps portrait") << 5 << 0 << 1;
}

void TestDeviceProfile::rotationFollowsTheForcedOrientation()
{
    QFETCH(int, sensor);
    QFETCH(int, forced);
    DeviceProfile &device = DeviceProfile::sharedInstance();
    device.setDeviceOrientation(sensor);
    device.setForcedOrientation(forced);
    // orientation() is the forced value when it is non-zero and the sensor value otherwise; this
    // is checked before any rotation is attempted.
    QCOMPARE(device.orientation(), forced ? forced : sensor);
    device.attemptRotationToDeviceOrientation();
    QTEST(device.interfaceOrientation(), "interface");
}

// QTEST_MAIN builds a QGuiApplication here, which primaryScreen needs; the other test files use
// the GUI-less main.
QTEST_MAIN(TestDeviceProfile)
#include "tst_DeviceProfile.moc"
