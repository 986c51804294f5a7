#pragma once

#include <QSize>
#include <QString>
#include <optional>

// What the interface knows of the device it runs on: phone or tablet, the main screen's size and
// scale, the model and system texts, and the orientations. A desktop has no orientation sensor
// and no fixed class, so each value is read from the primary screen until something sets it:
// tests, and later the window from its own size. Main thread only: the screens and windows
// that read and set it live there.
class DeviceProfile
{
public:
    enum class Idiom { Phone, Tablet };

    // Device orientations: 0 unknown, 1 portrait, 2 upside down, 3 landscape with the home
    // button on the right, 4 landscape with the home button on the left, 5 face up, 6 face down.
    enum Orientation : int {
        OrientationUnknown = 0,
        OrientationPortrait = 1,
        OrientationPortraitUpsideDown = 2,
        OrientationLandscapeLeft = 3,
        OrientationLandscapeRight = 4,
        OrientationFaceUp = 5,
        OrientationFaceDown = 6,
    };

    static DeviceProfile &sharedInstance();

    // The class a window of that size (in points) calls for: a tablet from 768 points on the
    // shorter side.
    static Idiom idiomForSize(const QSize &size);

    // Set: that class. Unset: the class of the key window's size once the window has told it,
    // else of the main screen's size.
    Idiom idiom() const;
    void setIdiom(Idiom idiom);
    // The key window's size in points, told by the window whenever it changes; empty until then.
    QSize windowSize() const;
    void setWindowSize(const QSize &size);
    // The main screen's bounds in points; the primary screen's size until set, empty without one.
    QSize screenSize() const;
    void setScreenSize(const QSize &size);
    // Pixels per point of the main screen; the primary screen's ratio until set, 1 without one.
    double screenScale() const;
    void setScreenScale(double scale);
    // The device model shown in feedback texts and on the copy buttons: the kind of machine a
    // person knows it as, from the chassis type of the firmware tables ("Laptop", "Desktop",
    // "Tablet"), else "Computer"; until set.
    QString model() const;
    void setModel(const QString &model);
    // The file holding the firmware's chassis type; tests name one of their own.
    void setChassisTypeFile(const QString &path);
    // The system's name and version shown in feedback texts.
    QString systemVersion() const;
    void setSystemVersion(const QString &version);

    // The sensor's orientation: unknown on a desktop until set.
    int deviceOrientation() const;
    void setDeviceOrientation(int orientation);
    // An orientation forced over the sensor's, 0 for none.
    int forcedOrientation() const;
    void setForcedOrientation(int orientation);
    // The forced orientation when one is set, else the sensor's.
    int orientation() const;
    // The orientation the interface is laid out in: portrait (the screen as it stands) until a
    // rotation changes it.
    int interfaceOrientation() const;
    // Turns the interface to orientation() when that is one of the four upright ones.
    void attemptRotationToDeviceOrientation();

    // Test-only: forgets everything set.
    static void resetForTesting();

private:
    DeviceProfile() = default;

    std::optional<Idiom> idiom_;
    std::optional<QSize> screenSize_;
    std::optional<QSize> windowSize_;
    std::optional<double> screenScale_;
    std::optional<QString> model_;
    QString chassisTypeFile_ = QStringLiteral("/sys/class/dmi/id/chassis_type");
    mutable std::optional<QString> chassisModel_; // read once from chassisTypeFile_
    std::optional<QString> systemVersion_;
    int deviceOrientation_ = OrientationUnknown;
    int forcedOrientation_ = OrientationUnknown;
    int interfaceOrientation_ = OrientationPortrait;
};
