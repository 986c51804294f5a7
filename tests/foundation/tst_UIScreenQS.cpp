/*
 * Tests UIScreenQS on Qt's offscreen platform, which main configures with three screens before the
 * application starts. The helpers take a QScreen from the screen list or the primary screen and
 * answer from its geometry and DeviceProfile's orientation. Cleanup resets DeviceProfile so one
 * test's orientation does not leak into the next.
 */
#include "foundation/UIScreenQS.h"
#include "platform/DeviceProfile.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// Runs on an offscreen desktop of three screens: the main one, a mirror of it and a TV beside it.
class TestUIScreenQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void threeScreens();
    void externalAndMirroredScreens();
    void rotatedApplicationFrame_data();
    void rotatedApplicationFrame();
    void preferredModeIsTheScreensOwn();
};

void TestUIScreenQS::cleanup()
{
    DeviceProfile::resetForTesting();
}

void TestUIScreenQS::threeScreens()
{
    QCOMPARE(QGuiApplication::screens().size(), 3);
    QCOMPARE(QGuiApplication::primaryScreen()->name(), QString("Main"));
}

void TestUIScreenQS::externalAndMirroredScreens()
{
    QScreen *external = UIScreenQS::firstExternalScreen();
    QVERIFY(external);
    // The first external screen is Mirror, the first screen after Main in the list, even though it
    // covers the same area as Main. The mirrored-screen helper returns the same screen.
    QCOMPARE(external->name(), QString("Mirror"));
    QScreen *mirror = UIScreenQS::qsMirroredScreen();
    QVERIFY(mirror);
    QCOMPARE(mirror->name(), QString("Mirror"));
}

void TestUIScreenQS::rotatedApplicationFrame_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::newRow("portrait") << 1 << QSize(1024, 768);
    QTest::newRow("upside down") << 2 << QSize(1024, 768);
    // Orientations 3 and 4 swap the width and height of the 1024x768 screen, while 1 and 2 keep
    // them.
    QTest::newRow("landscape 3") << 3 << QSize(768, 1024);
    QTest::newRow("landscape 4") << 4 << QSize(768, 1024);
}

void TestUIScreenQS::rotatedApplicationFrame()
{
    QFETCH(int, orientation);
    DeviceProfile &device = DeviceProfile::sharedInstance();
    device.setDeviceOrientation(orientation);
    device.attemptRotationToDeviceOrientation();
    const QRect frame = UIScreenQS::rotatedApplicationFrame(QGuiApplication::primaryScreen());
    QCOMPARE(frame.topLeft(), QPoint(0, 0));
    QTEST(frame.size(), "size");
    // A null screen gives an empty rectangle.
    QCOMPARE(UIScreenQS::rotatedApplicationFrame(nullptr), QRect());
}

void TestUIScreenQS::preferredModeIsTheScreensOwn()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Index 2 is the TV, so its preferred mode is its own 1920x1080.
    QCOMPARE(UIScreenQS::setPreferredMode(screens.at(2)), QSize(1920, 1080));
    QCOMPARE(UIScreenQS::setPreferredMode(nullptr), QSize());
}

int main(int argc, char *argv[])
{
    // The temporary directory lives until main returns, so the config file stays in place while
    // the tests run.
    QTemporaryDir dir;
    const QString config = dir.filePath("screens.json");
    QFile file(config);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [
        {"name": "Main", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "dpr": 1},
        {"name": "Mirror", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "dpr": 1},
        {"name": "TV", "x": 1024, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "dpr": 1}
    ]})");
    file.close();
    // The platform and its screen file must be set before QGuiApplication is built, because the
    // platform is chosen when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    QGuiApplication app(argc, argv);
    TestUIScreenQS test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_UIScreenQS.moc"
