/*
 * Checks that rotateToSupportedOrientation moves the shared DeviceProfile's interface orientation
 * into the given mask, logs whether the current orientation was supported, clears the forced
 * orientation and leaves the device orientation as it was. It also checks that
 * UIDeviceRotationForce::orientation returns a forced value, once one is set, instead of the
 * device's. cleanup resets the shared profile after each test, so one row's orientations do not
 * carry into the next.
 */
#include "foundation/UIDeviceRotationForce.h"
#include "foundation/UIViewControllerRotationForce.h"
#include "platform/DeviceProfile.h"
#include "support/LogCapture.h"

#include <QTest>

namespace {
// Each mask bit is 1 shifted left by the orientation value it allows. portrait allows value 1 (bit
// 2), and landscapeRight allows value 4 (bit 16), as the "supported device orientation" row relies
// on.
constexpr int portrait = 1 << 1;
constexpr int upsideDown = 1 << 2;
constexpr int landscapeLeft = 1 << 3;
constexpr int landscapeRight = 1 << 4;
} // namespace

class TestUIViewControllerRotationForce : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void rotateToSupportedOrientation_data();
    void rotateToSupportedOrientation();
    void forcedOrientationIsReadFirst();
};

void TestUIViewControllerRotationForce::cleanup()
{
    DeviceProfile::resetForTesting();
}

void TestUIViewControllerRotationForce::rotateToSupportedOrientation_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("interfaceBefore");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("interfaceAfter");
    QTest::addColumn<QString>("info");
    // When the current orientation is not allowed, the rows expect the lowest allowed value: 3
    // from {3, 4}, 4 from {4}, and 2 from {2, 3, 4}. An empty mask gives the device's own value.
    QTest::newRow("both landscapes from portrait: the last candidate, 3")
        << 1 << 1 << (landscapeLeft | landscapeRight) << 3 << "current orientation not supported";
    QTest::newRow("only home-left landscape") << 1 << 1 << landscapeRight << 4 << "current orientation not supported";
    QTest::newRow("all but portrait from portrait: upside down comes last")
        << 1 << 1 << (upsideDown | landscapeLeft | landscapeRight) << 2 << "current orientation not supported";
    QTest::newRow("supported device orientation is applied")
        << 4 << 1 << (portrait | landscapeRight) << 4 << "current orientation is supported";
    QTest::newRow("nothing allowed: the device's own")
        << 3 << 1 << 0 << 3 << "current orientation not supported";
    // Device values 5 and 0 leave the interface where it was and log nothing, hence the null info.
    QTest::newRow("face up changes nothing") << 5 << 3 << portrait << 3 << QString();
    QTest::newRow("unknown changes nothing") << 0 << 4 << portrait << 4 << QString();
}

void TestUIViewControllerRotationForce::rotateToSupportedOrientation()
{
    QFETCH(int, device);
    QFETCH(int, interfaceBefore);
    QFETCH(int, mask);
    QFETCH(QString, info);
    DeviceProfile &profile = DeviceProfile::sharedInstance();
    // Put the interface where the test starts.
    profile.setDeviceOrientation(interfaceBefore);
    // Rotating here copies the start value into the interface. The device is then set to the row's
    // value, so the two can differ when the function runs.
    profile.attemptRotationToDeviceOrientation();
    profile.setDeviceOrientation(device);

    LogCapture log;
    UIViewControllerRotationForce::rotateToSupportedOrientation(mask);
    // QTEST reads interfaceAfter from the row by name, which is why it is not fetched above.
    QTEST(profile.interfaceOrientation(), "interfaceAfter");
    QCOMPARE(UIDeviceRotationForce::qs_forceOrientation(), 0); // cleared at once
    QCOMPARE(profile.deviceOrientation(), device);
    // Only info lines about the current orientation are kept. A null info means none is expected.
    const QStringList infos = log.texts(LogFlagInfo).filter("current orientation");
    QCOMPARE(infos, info.isNull() ? QStringList() : QStringList{info});
}

void TestUIViewControllerRotationForce::forcedOrientationIsReadFirst()
{
    LogCapture log;
    DeviceProfile::sharedInstance().setDeviceOrientation(1);
    QCOMPARE(UIDeviceRotationForce::orientation(), 1);
    // The forced value is set after the first read, so the log shows the plain read before the
    // forced one.
    UIDeviceRotationForce::qs_setForceOrientation(4);
    QCOMPARE(UIDeviceRotationForce::qs_forceOrientation(), 4);
    QCOMPARE(UIDeviceRotationForce::orientation(), 4);
    QCOMPARE(log.texts(LogFlagInfo),
             (QStringList{"qs orientation: 1", "qs orientation -returning forced value: 4"}));
}

QTEST_GUILESS_MAIN(TestUIViewControllerRotationForce)
#include "tst_UIViewControllerRotationForce.moc"
