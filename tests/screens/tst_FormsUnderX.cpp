// The forms of the real application on a real X server (Xvfb, no window manager; run by
// tests/support/with-xvfb.sh), used with the real keyboard (xdotool) as a person at the screen
// would, in a phone-sized and a tablet-sized window: the login screen, the "Add computer" form and
// the play options take typing at once with no click into a field, Tab goes round each form's
// fields and buttons with the focus ring on each on screen, Return sends the form and Escape
// closes it as its Cancel (or Done) does.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "fixtures/SampleHelper.h"
#include "foundation/NSUserDefaultsQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/SavedRemotes.h"
#include "platform/ui/Animations.h"
#include "platform/ui/ActionSheetView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "screens/BrowseViewController.h"
#include "screens/LoginViewController.h"
#include "screens/PlayViewController.h"
#include "screens/SavedViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/Contrast.h"
#include "support/FocusStops.h"
#include "support/MainRoad.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"
#include "support/XDriver.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
const QString ComputerName = QStringLiteral("Den");
const QString Password = QStringLiteral("harbour");
const QString MovieFile = QStringLiteral("Harbour.mkv");
constexpr int ScreenTimeoutMs = 30000;

void addWindowSizes()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

QWidget *focus()
{
    return QApplication::focusWidget();
}
} // namespace

class TestFormsUnderX : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void loginTakesKeysWithoutAClick_data();
    void loginTakesKeysWithoutAClick();
    void addComputerFromTheKeyboard_data();
    void addComputerFromTheKeyboard();
    void playOptionsFromTheKeyboard_data();
    void playOptionsFromTheKeyboard();

private:
    void setSize(const QSize &size);
    void chooseComputer();
    // Presses Tab (on the real keyboard) round the form whose stack shows `form`: every stop lies in
    // that stack and each control shows the focus ring on screen, which goes with the focus. The
    // stops reached, one round.
    void tabRound(Screen *form, const QStringList &expected, const QString &screenshot);
    void save(const QString &name);
    QWidget *window() const { return application_->window(); }
    HubController &hub() const { return HubController::sharedInstance(); }

    std::unique_ptr<TempDataRoot> root_;
    QTemporaryDir helperRoot_;
    std::unique_ptr<SampleHelper> helper_;
    std::unique_ptr<ReelcastApplication> application_;
    bool loggedIn_ = false;
};

void TestFormsUnderX::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    root_ = std::make_unique<TempDataRoot>();
    QVERIFY(helperRoot_.isValid());
    MediaMaker::ClipOptions clip;
    clip.seconds = 10;
    QString error;
    QVERIFY2(MediaMaker::makeClip(helperRoot_.filePath(MovieFile), clip, &error), qPrintable(error));
    SampleHelper::Options options;
    options.password = Password;
    options.rootFolder = helperRoot_.path();
    options.jobsFolder = helperRoot_.filePath(QStringLiteral("jobs"));
    helper_ = std::make_unique<SampleHelper>(options);
    QVERIFY(helper_->start());
    MainRoad::saveHelperByAddress(QStringLiteral("127.0.0.1:%1").arg(helper_->port()), ComputerName);
    // A returning user: the set-up help was offered on an earlier start.
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(window());
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    // The window has the keyboard, as the one window of a desktop session has: no click in it.
    QVERIFY(XDriver::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window()->winId())}));
    QTRY_VERIFY_WITH_TIMEOUT(window()->isActiveWindow(), ScreenTimeoutMs);
}

void TestFormsUnderX::cleanupTestCase()
{
    application_.reset();
    if (helper_)
        helper_->stop();
    helper_.reset();
    root_.reset();
}

void TestFormsUnderX::cleanup()
{
    // A form a failed check left open goes first.
    for (int i = 0; i < 3; ++i) {
        Screen *top = hub().mainNavController()->topViewController();
        if (top && top->presentedScreen())
            top->dismissScreen(false);
    }
    hub().hideDrawersAndPopovers();
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
    hub().showRemotesList();
    QTRY_COMPARE_WITH_TIMEOUT(hub().mainNavController()->viewControllers().size(), 1, ScreenTimeoutMs);
}

void TestFormsUnderX::setSize(const QSize &size)
{
    window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, ScreenTimeoutMs);
}

void TestFormsUnderX::save(const QString &name)
{
    // What was just typed or focused is painted first.
    QTest::qWait(200);
    QVERIFY(XDriver::saveOnScreen(window(), name + QLatin1Char('-') + QString(QTest::currentDataTag())));
}

void TestFormsUnderX::chooseComputer()
{
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(ComputerName) && UserDriver::onTop(UserDriver::cell(ComputerName)),
                             ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(UserDriver::cell(ComputerName)));
}

void TestFormsUnderX::tabRound(Screen *form, const QStringList &expected, const QString &screenshot)
{
    Screen *stack = form->parentScreen() ? form->parentScreen() : form;
    QStringList reached;
    QPointer<QWidget> marked;
    for (int i = 0; i < expected.size(); ++i) {
        QWidget *before = focus();
        QVERIFY(XDriver::key(QStringLiteral("Tab")));
        QTRY_VERIFY_WITH_TIMEOUT(focus() && focus() != before, ScreenTimeoutMs);
        QWidget *now = focus();
        QVERIFY2(stack->view()->isAncestorOf(now),
                 qPrintable(QStringLiteral("Tab went to %1, outside the form").arg(UserDriver::describe(now))));
        reached << FocusStops::name(now);
        if (marked && marked != FocusStops::marked(now)) {
            QPointer<QWidget> left = marked;
            QTRY_VERIFY2_WITH_TIMEOUT(!left || !Contrast::focusRingMissing(XDriver::onScreen(left)).isEmpty(),
                                      qPrintable(FocusStops::name(left)), ScreenTimeoutMs);
        }
        marked = FocusStops::marked(now);
        if (marked) {
            QString missing;
            QTRY_VERIFY2_WITH_TIMEOUT((missing = Contrast::focusRingMissing(XDriver::onScreen(marked))).isEmpty(),
                                      qPrintable(FocusStops::name(now) + QStringLiteral(": ") + missing), ScreenTimeoutMs);
            save(QStringLiteral("UnderX-%1-%2").arg(screenshot).arg(i));
        }
    }
    QCOMPARE(QSet<QString>(reached.cbegin(), reached.cend()), QSet<QString>(expected.cbegin(), expected.cend()));
}

// The login screen: the password is typed at once, Tab goes round its field, "Lost Password?", "Ok"
// and the bar's Cancel with the ring on each, and Escape cancels it back to the computers list.
void TestFormsUnderX::loginTakesKeysWithoutAClick_data()
{
    addWindowSizes();
}

void TestFormsUnderX::loginTakesKeysWithoutAClick()
{
    QFETCH(QSize, size);
    setSize(size);
    chooseComputer();
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::passwordField(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    LoginViewController &login = LoginViewController::sharedInstance();
    QTRY_VERIFY_WITH_TIMEOUT(login.isAppeared(), ScreenTimeoutMs);
    QVERIFY(XDriver::type(QStringLiteral("half")));
    QTRY_COMPARE_WITH_TIMEOUT(login.passwordField()->text(), QStringLiteral("half"), ScreenTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(Contrast::focusRingMissing(XDriver::onScreen(login.passwordField())).isEmpty(), ScreenTimeoutMs);
    save(QStringLiteral("UnderX-Login"));

    tabRound(&login, {"Please enter your password", "Lost Password?", "Ok", "Cancel"}, QStringLiteral("LoginTab"));
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(!login.isAppeared(), ScreenTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(ComputerName) && UserDriver::onTop(UserDriver::cell(ComputerName)),
                             ScreenTimeoutMs);
    QVERIFY(!CentralAccessFactory::sharedFactory().currentRemote() || !CentralAccessFactory::sharedFactory().currentRemote()->authed());
}

// The "Add computer" form from the settings: the name is typed at once, Tab goes round its fields,
// "Help" and the bar's Cancel and Save with the ring on each, Return in the address saves the
// computer and Escape then closes the form as its Done does.
void TestFormsUnderX::addComputerFromTheKeyboard_data()
{
    addWindowSizes();
}

void TestFormsUnderX::addComputerFromTheKeyboard()
{
    QFETCH(QSize, size);
    setSize(size);
    const QString name = QStringLiteral("Study ") + QString(QTest::currentDataTag());
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(QStringLiteral("Settings")) && UserDriver::onTop(UserDriver::cell(QStringLiteral("Settings"))),
                             ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(UserDriver::cell(QStringLiteral("Settings"))));
    const QString addRow = QStringLiteral("Add computer manually");
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(addRow) && UserDriver::onTop(UserDriver::cell(addRow)), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(UserDriver::cell(addRow)));
    SavedViewController &editor = SavedViewController::sharedInstance();
    QTRY_VERIFY_WITH_TIMEOUT(editor.isAppeared() && editor.isEditing(), ScreenTimeoutMs);

    QVERIFY(XDriver::type(name));
    QTRY_COMPARE_WITH_TIMEOUT(editor.nameField()->text(), name, ScreenTimeoutMs);
    save(QStringLiteral("UnderX-AddComputer"));
    tabRound(&editor, {"My Desktop", "e.g. 192.168.1.1", "Help", "Cancel", "Save"}, QStringLiteral("AddComputerTab"));
    // Round again to the address.
    while (focus() != editor.ipField()->lineEdit()) {
        QWidget *before = focus();
        QVERIFY(XDriver::key(QStringLiteral("Tab")));
        QTRY_VERIFY_WITH_TIMEOUT(focus() != before, ScreenTimeoutMs);
    }
    QVERIFY(XDriver::type(QStringLiteral("127.0.0.1:54341")));
    QTRY_COMPARE_WITH_TIMEOUT(editor.ipField()->text(), QStringLiteral("127.0.0.1:54341"), ScreenTimeoutMs);
    QVERIFY(XDriver::key(QStringLiteral("Return")));
    QTRY_VERIFY_WITH_TIMEOUT(!editor.isEditing(), ScreenTimeoutMs);
    QStringList stored;
    for (const SavedRemote &remote : CentralAccessFactory::sharedFactory().savedRemotes()->remotes())
        stored << remote.name + QLatin1Char('@') + remote.host;
    QVERIFY2(stored.contains(name + QStringLiteral("@http://127.0.0.1:54341")), qPrintable(stored.join(QLatin1Char(','))));
    save(QStringLiteral("UnderX-AddComputerSaved"));
    // Saved, the form keeps the keyboard: Escape reaches it.
    QTRY_VERIFY_WITH_TIMEOUT(focus() && editor.parentScreen()->view()->isAncestorOf(focus()), ScreenTimeoutMs);

    // "Delete Remote" asks with a sheet whose Cancel shows whole and keeps the computer.
    QVERIFY(XDriver::clickAt(UserDriver::button(QStringLiteral("Delete Remote"))));
    QTRY_COMPARE_WITH_TIMEOUT(ActionSheetView::visibleSheets().size(), 1, ScreenTimeoutMs);
    ActionSheetView *sheet = ActionSheetView::visibleSheets().constFirst();
    QPushButton *cancel = sheet->button(sheet->cancelButtonIndex());
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QTRY_VERIFY_WITH_TIMEOUT(cancel->isVisible() && UserDriver::onTop(cancel), ScreenTimeoutMs);
    QVERIFY(QRect(QPoint(0, 0), window()->size()).contains(QRect(cancel->mapTo(window(), QPoint(0, 0)), cancel->size())));
    save(QStringLiteral("UnderX-DeleteRemoteSheet"));
    QVERIFY(XDriver::clickAt(cancel));
    QTRY_VERIFY_WITH_TIMEOUT(ActionSheetView::visibleSheets().isEmpty(), ScreenTimeoutMs);
    bool kept = false;
    for (const SavedRemote &remote : CentralAccessFactory::sharedFactory().savedRemotes()->remotes())
        kept = kept || remote.name == name;
    QVERIFY(kept);
    QTRY_VERIFY_WITH_TIMEOUT(editor.isAppeared(), ScreenTimeoutMs);
    // The sheet fades out holding the keyboard, then gives it back: Escape waits for the form to
    // have it, as a person waits for its focus ring.
    QTRY_VERIFY2_WITH_TIMEOUT(focus() && editor.parentScreen()->view()->isAncestorOf(focus()),
                              qPrintable(QStringLiteral("the keyboard is with %1")
                                             .arg(focus() ? QString::fromLatin1(focus()->metaObject()->className())
                                                          : QStringLiteral("nothing"))),
                              ScreenTimeoutMs);

    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(!editor.isAppeared(), ScreenTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(addRow) && UserDriver::onTop(UserDriver::cell(addRow)), ScreenTimeoutMs);
}

// The play options of a helper's file (logged in with the keyboard the first time): Tab goes round
// the bar's Done, "Watch!", "Copy to", the picker and the tab bar with the ring on each button;
// Escape goes back to the folder browser, and a second Escape closes the browser.
void TestFormsUnderX::playOptionsFromTheKeyboard_data()
{
    addWindowSizes();
}

void TestFormsUnderX::playOptionsFromTheKeyboard()
{
    QFETCH(QSize, size);
    setSize(size);
    chooseComputer();
    const auto movieList = [] { return UserDriver::button(QStringLiteral("Add a movie")); };
    // The first time the helper refuses the list and the login screen comes: the password is typed
    // at once and sent with Return.
    if (!loggedIn_) {
        QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::passwordField(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(LoginViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
        QVERIFY(XDriver::type(Password));
        QVERIFY(XDriver::key(QStringLiteral("Return")));
        loggedIn_ = true;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(!MainRoad::passwordField() && movieList() && UserDriver::hasAppeared(movieList())
                                  && UserDriver::onTop(movieList()),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(movieList()));
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(MovieFile) && UserDriver::onTop(UserDriver::cell(MovieFile)),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(UserDriver::cell(MovieFile)));
    PlayViewController &play = PlayViewController::sharedInstance();
    QTRY_VERIFY2_WITH_TIMEOUT(play.isAppeared(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QPointer<Screen> browser = play.parentScreen();
    QVERIFY(browser);

    // The pictures on the blue buttons show as their titles do on the X server's screen (once the
    // button is drawn there: its title stands out).
    for (Button *button : {play.watchButton(), play.copyButton()}) {
        Contrast::ButtonReading reading;
        QTRY_VERIFY_WITH_TIMEOUT((reading = Contrast::readButton(button, XDriver::onScreen(button))).title > 1.5,
                                 ScreenTimeoutMs);
        QVERIFY2(reading.picture >= 0.8 * reading.title,
                 qPrintable(QStringLiteral("%1: picture %2, title %3").arg(button->currentTitle()).arg(reading.picture).arg(reading.title)));
    }
    tabRound(&play, {"Done", "Watch!", "Copy to", "PickerView", "TabBar"}, QStringLiteral("PlayOptionsTab"));
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(!play.isAppeared() && BrowseViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    QVERIFY(browser && browser->presentingScreen());
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(!browser || !browser->presentingScreen(), ScreenTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(movieList() && UserDriver::onTop(movieList()), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
}

QTEST_MAIN(TestFormsUnderX)
#include "tst_FormsUnderX.moc"
