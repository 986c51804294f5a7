// The real application on a real X server (Xvfb, no window manager; tests/support/with-xvfb.sh),
// used with the pointer through the server as a person's mouse is (xdotool): the gesture screen
// sets the tap to "Do nothing" (and so the double tap to showing and hiding the controls), a movie
// of this computer plays, its controls hide, and a double click brings them back.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "foundation/NSUserDefaultsQS.h"
#include "library/controller/MovieController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "player/VideoPictureWidget.h"
#include "player/overlay/GestureMap.h"
#include "player/overlay/MovieControlView.h"
#include "screens/SettingsViewController.h"
#include "screens/player/GestureActionsVC.h"
#include "screens/player/GesturesViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"
#include "support/XDriver.h"

#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
constexpr int ScreenTimeoutMs = 30000;
// The player's start on a busy machine, and the 5 s after which the controls hide.
constexpr int PlaybackTimeoutMs = 60000;
const QString MovieFile = QStringLiteral("Harbour.mkv");

QWidget *alertButton(const QString &title, const QString &button)
{
    AlertView *alert = UserDriver::alert(title);
    const int index = alert ? int(alert->buttonTitles().indexOf(button)) : -1;
    return index >= 0 ? alert->button(index) : nullptr;
}

QWidget *barButton(const QString &title)
{
    for (BarItemButton *button : UserDriver::shown<BarItemButton>())
        if (button->item() && button->item()->title() == title)
            return button;
    return nullptr;
}

MovieControlView *controls()
{
    const QList<MovieControlView *> shown = UserDriver::shown<MovieControlView>();
    return shown.isEmpty() ? nullptr : shown.first();
}

bool playing()
{
    for (VideoPictureWidget *picture : UserDriver::shown<VideoPictureWidget>())
        if (picture->framesPresented() > 0)
            return true;
    return false;
}
} // namespace

class TestDoubleClickUnderX : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void doubleClickShowsTheControlsWhenTheTapDoesNothing();

private:
    QSNavigationController *main() const { return HubController::sharedInstance().mainNavController(); }
    void clickRow(const QString &title);

    std::unique_ptr<TempDataRoot> dataRoot_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestDoubleClickUnderX::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    dataRoot_ = std::make_unique<TempDataRoot>();
    const QString documents = MovieController::localMovieFolder();
    QVERIFY(QDir().mkpath(documents));
    MediaMaker::ClipOptions clip;
    clip.seconds = 120;
    QString error;
    QVERIFY2(MediaMaker::makeClip(QDir(documents).filePath(MovieFile), clip, &error), qPrintable(error));
    // A returning user: the set-up help was offered on an earlier start.
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(application_->window());
    application_->window()->resize(1024, 700);
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
}

void TestDoubleClickUnderX::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    dataRoot_.reset();
}

void TestDoubleClickUnderX::clickRow(const QString &title)
{
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(title)), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(UserDriver::cell(title)));
}

void TestDoubleClickUnderX::doubleClickShowsTheControlsWhenTheTapDoesNothing()
{
    // Settings, Gestures: the tap does nothing, which also sets the double tap.
    clickRow(QStringLiteral("Settings"));
    QTRY_VERIFY_WITH_TIMEOUT(SettingsViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    clickRow(QStringLiteral("Gestures"));
    QTRY_VERIFY_WITH_TIMEOUT(GesturesViewController::sharedInstance()->isAppeared(), ScreenTimeoutMs);
    clickRow(QStringLiteral("Tap"));
    QTRY_VERIFY_WITH_TIMEOUT(GestureActionsVC::sharedInstance()->isAppeared(), ScreenTimeoutMs);
    clickRow(QStringLiteral("Do nothing"));
    const QString alsoSet = QStringLiteral("This will also set:");
    QTRY_VERIFY2_WITH_TIMEOUT(alertButton(alsoSet, QStringLiteral("Ok")), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(alertButton(alsoSet, QStringLiteral("Ok"))));
    QTRY_VERIFY(!UserDriver::alert(alsoSet));
    QCOMPARE(GestureMap::actionForGesture(GestureMap::Tap), 1);
    QCOMPARE(GestureMap::actionForGesture(GestureMap::DoubleTap), 2);
    QTRY_VERIFY(barButton(QStringLiteral("Done")));
    QVERIFY(XDriver::clickAt(barButton(QStringLiteral("Done"))));
    QTRY_VERIFY_WITH_TIMEOUT(!GesturesViewController::sharedInstance()->isAppeared(), ScreenTimeoutMs);
    QWidget *back = main()->navigationBar()->leftWidget();
    QTRY_VERIFY(UserDriver::onTop(back));
    QVERIFY(XDriver::clickAt(back));
    QTRY_VERIFY_WITH_TIMEOUT(!SettingsViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);

    // A movie of this computer plays; its controls hide after a while.
    clickRow(MovieController::titleForLocalMovies());
    clickRow(MovieFile);
    QTRY_VERIFY2_WITH_TIMEOUT(playing(), qPrintable(UserDriver::shownTexts()), PlaybackTimeoutMs);
    MovieControlView *overlay = controls();
    QVERIFY(overlay);
    QTRY_VERIFY_WITH_TIMEOUT(!overlay->controlsShown(), PlaybackTimeoutMs);

    // The double click brings them back.
    QVERIFY(XDriver::clickAt(overlay, QPoint(-1, -1), 2));
    QTRY_VERIFY_WITH_TIMEOUT(overlay->controlsShown(), ScreenTimeoutMs);
}

QTEST_MAIN(TestDoubleClickUnderX)
#include "tst_DoubleClickUnderX.moc"
