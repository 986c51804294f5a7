// The forms from the keyboard, each presented as the application presents it, in phone- and
// tablet-sized windows: typing goes into the form's first field without a click, Tab goes round
// the form's fields and buttons (never to what lies under the form) and marks each, Escape closes
// the form as its Cancel (or Done) does (a form pushed over another screen goes back to it first),
// and Return in the last field sends the form.
#include "foundation/WidgetAlertPresenter.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "helperlink/SavedRemotes.h"
#include "library/movies/BrowseItem.h"
#include "platform/DeviceProfile.h"
#include "platform/ui/ActionSheetView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "screens/LoginViewController.h"
#include "screens/NetworkLinkController.h"
#include "screens/PlayViewController.h"
#include "screens/SavedViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubScreens.h"
#include "screens/shell/PlaceholderScreen.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/style/ReelcastIcons.h"
#include "screens/style/UIButtonReelcastStyling.h"
#include "screens/style/UIViewReelcastStyling.h"
#include "support/Contrast.h"
#include "support/FocusStops.h"
#include "support/ScreenHarness.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

enum class Form { Login, AddComputer, SavedRemote, PlayOptions, InternetStreams };

// The help page the editor pushes: a plain page of its own.
class HelpPageScreens final : public HubScreens
{
public:
    HelpPageScreens() { HubScreens::install(this); }
    ~HelpPageScreens() override
    {
        if (&HubScreens::current() == this)
            HubScreens::install(nullptr);
    }
    Screen *helpPage(const QString &, const QString &resource, const QString &, const QString &) override
    {
        page = std::make_unique<PlaceholderScreen>(QStringLiteral("Help"), resource);
        return page.get();
    }
    std::unique_ptr<PlaceholderScreen> page;
};

void addForms(const QList<Form> &forms)
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QSize>("size");
    const QMap<Form, const char *> names{{Form::Login, "login"},
                                          {Form::AddComputer, "add computer"},
                                          {Form::SavedRemote, "saved remote"},
                                          {Form::PlayOptions, "play options"},
                                          {Form::InternetStreams, "internet streams"}};
    for (const Form form : forms) {
        QTest::newRow(qPrintable(QStringLiteral("%1, phone").arg(QLatin1String(names.value(form)))))
            << int(form) << ScreenshotWriter::Phone;
        QTest::newRow(qPrintable(QStringLiteral("%1, tablet").arg(QLatin1String(names.value(form)))))
            << int(form) << ScreenshotWriter::Tablet;
    }
}

} // namespace

class TestFormsKeyboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void typingNeedsNoClick_data();
    void typingNeedsNoClick();
    void tabGoesRoundTheFormAndMarksEachStop_data();
    void tabGoesRoundTheFormAndMarksEachStop();
    void escapeClosesAsTheBarsCancelDoes_data();
    void escapeClosesAsTheBarsCancelDoes();
    void returnInTheAddressSavesTheComputer();
    void returnInTheStreamNameAsksToPlay();
    void backFromHelpTheEditorIsAsItWasLeft();
    void editorButtonsAreBlueButtons();
    void deleteSheetOffersCancel_data();
    void deleteSheetOffersCancel();

private:
    // Presents the form as the application does; the screen whose view holds the form.
    Screen *present(Form form);
    // The stack presented over the harness's root: the form and its bar.
    Screen *presentedStack() const;
    QWidget *focus() const { return QApplication::focusWidget(); }

    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ScreenHarness> harness_;
    std::unique_ptr<WidgetAlertPresenter> alerts_;
    std::unique_ptr<HelpPageScreens> help_;
    std::unique_ptr<PlaceholderScreen> browser_;
    std::shared_ptr<Remote> remote_;
};

void TestFormsKeyboard::initTestCase()
{
    // The looks the application sets up at launch.
    UIViewReelcastStyling::styleReelcast();
    ReelcastIcons::install();
}

void TestFormsKeyboard::init()
{
    root_ = std::make_unique<TempDataRoot>();
    CentralAccessFactory::resetForTesting();
    alerts_ = std::make_unique<WidgetAlertPresenter>();
    help_ = std::make_unique<HelpPageScreens>();
    remote_ = std::make_shared<Remote>();
    remote_->setName(QStringLiteral("Den"));
    remote_->setIsSavedRemote(true); // no address: nothing is asked of a helper
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote_);
}

void TestFormsKeyboard::cleanup()
{
    harness_.reset();
    browser_.reset();
    LoginViewController::resetForTesting();
    SavedViewController::resetForTesting();
    PlayViewController::resetForTesting();
    NetworkLinkController::resetForTesting();
    HubController::resetForTesting();
    help_.reset();
    alerts_.reset();
    remote_.reset();
    CentralAccessFactory::resetForTesting();
    DeviceProfile::resetForTesting();
    root_.reset();
}

Screen *TestFormsKeyboard::presentedStack() const
{
    Screen *top = harness_->navigation()->topViewController();
    return top ? top->presentedScreen() : nullptr;
}

Screen *TestFormsKeyboard::present(Form form)
{
    switch (form) {
    case Form::Login:
        harness_->presentInStack(&LoginViewController::sharedInstance());
        return &LoginViewController::sharedInstance();
    case Form::AddComputer:
    case Form::SavedRemote: {
        SavedViewController &editor = SavedViewController::sharedInstance();
        // Settings' "Add computer manually" opens it for a new computer, editing at once; the
        // computers list opens a saved one to look at.
        editor.setRemote(form == Form::AddComputer ? nullptr : remote_);
        editor.setStartEditing(form == Form::AddComputer);
        harness_->presentInStack(&editor);
        return &editor;
    }
    case Form::PlayOptions: {
        // Pushed onto the folder browser's stack, which is presented.
        browser_ = std::make_unique<PlaceholderScreen>(QStringLiteral("Movies"), QStringLiteral("browser"));
        harness_->presentInStack(browser_.get());
        auto *stack = qobject_cast<QSNavigationController *>(browser_->parentScreen());
        if (!stack)
            return nullptr;
        PlayViewController &play = PlayViewController::sharedInstance();
        play.setupWithBrowseItem(BrowseItem(QVariantMap{{QStringLiteral("path"), QStringLiteral("/Movies/clip.mkv")},
                                                        {QStringLiteral("name"), QStringLiteral("clip.mkv")},
                                                        {QStringLiteral("type"), QStringLiteral("file")}}));
        stack->pushViewController(&play, false, 1);
        return &play;
    }
    case Form::InternetStreams:
        harness_->presentInStack(&NetworkLinkController::sharedInstance());
        return &NetworkLinkController::sharedInstance();
    }
    return nullptr;
}

// The login screen starts with the cursor in the password field, the new computer's editor in
// its name field: what is typed goes there at once, and the field shows it has the focus.
void TestFormsKeyboard::typingNeedsNoClick_data()
{
    addForms({Form::Login, Form::AddComputer});
}

void TestFormsKeyboard::typingNeedsNoClick()
{
    QFETCH(int, form);
    QFETCH(QSize, size);
    harness_ = std::make_unique<ScreenHarness>(size);
    Screen *screen = present(Form(form));
    QVERIFY(screen);
    QTRY_VERIFY(screen->isAppeared());
    TextField *expected = Form(form) == Form::Login
                              ? static_cast<TextField *>(LoginViewController::sharedInstance().passwordField())
                              : SavedViewController::sharedInstance().nameField();
    QTRY_VERIFY2(focus() && expected->lineEdit() == focus(), qPrintable(FocusStops::name(focus())));
    QTest::keyClicks(focus(), QStringLiteral("Study"));
    QCOMPARE(expected->text(), QStringLiteral("Study"));
    const QString missing = Contrast::focusRingMissing(Contrast::shownOf(expected));
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(harness_->screenshot(QStringLiteral("Forms-FirstField-") + QString(Form(form) == Form::Login ? "Login" : "AddComputer")));
}

// Tab goes round the form's own fields and buttons, its bar's among them, and back to where it
// began, each one marked with the focus ring as it is reached; nothing under the form is reached.
void TestFormsKeyboard::tabGoesRoundTheFormAndMarksEachStop_data()
{
    addForms({Form::Login, Form::AddComputer, Form::PlayOptions, Form::InternetStreams});
}

void TestFormsKeyboard::tabGoesRoundTheFormAndMarksEachStop()
{
    QFETCH(int, form);
    QFETCH(QSize, size);
    const QMap<Form, QStringList> expectedStops{
        {Form::Login, {"Please enter your password", "Lost Password?", "Ok", "Cancel"}},
        {Form::AddComputer, {"My Desktop", "e.g. 192.168.1.1", "Help", "Cancel", "Save"}},
        {Form::PlayOptions, {"Done", "Watch!", "Copy to", "PickerView", "TabBar"}},
        {Form::InternetStreams,
         {"Enter an internet address to play", "Enter an name for your stream (optional)", "Play", "ClassyTable", "Done",
          "Edit"}}};
    const QStringList stops = expectedStops.value(Form(form));
    harness_ = std::make_unique<ScreenHarness>(size);
    Screen *screen = present(Form(form));
    QVERIFY(screen);
    QTRY_VERIFY(screen->isAppeared());
    Screen *stack = presentedStack();
    QVERIFY(stack);
    const QString name = QString(QTest::currentDataTag()).section(QLatin1Char(','), 0, 0).remove(QLatin1Char(' '));

    QStringList reached;
    QPointer<QWidget> marked;
    for (int i = 0; i < 2 * stops.size(); ++i) {
        QWidget *from = focus() ? focus() : harness_->window();
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget *now = focus();
        QVERIFY2(now && stack->view()->isAncestorOf(now),
                 qPrintable(QStringLiteral("Tab went to %1, outside the form").arg(UserDriver::describe(now))));
        reached << FocusStops::name(now);
        // The mark goes with the focus: the control left behind shows none.
        if (marked && marked != FocusStops::marked(now))
            QVERIFY2(!Contrast::focusRingMissing(Contrast::shownOf(marked)).isEmpty(), qPrintable(FocusStops::name(marked)));
        marked = FocusStops::marked(now);
        if (marked) {
            const QString missing = Contrast::focusRingMissing(Contrast::shownOf(marked));
            QVERIFY2(missing.isEmpty(), qPrintable(FocusStops::name(now) + QStringLiteral(": ") + missing));
            if (i < stops.size())
                QVERIFY(harness_->screenshot(QStringLiteral("Forms-Tab-%1-%2").arg(name).arg(i)));
        }
    }
    // Every stop, each once a round, and the second round as the first.
    QCOMPARE(QSet<QString>(reached.cbegin(), reached.cend()), QSet<QString>(stops.cbegin(), stops.cend()));
    QCOMPARE(reached.mid(stops.size()), reached.mid(0, stops.size()));
    // Shift+Tab goes back the same way.
    const QString before = FocusStops::name(focus());
    QTest::keyClick(focus(), Qt::Key_Backtab);
    QCOMPARE(FocusStops::name(focus()), reached.at(reached.size() - 2));
    QTest::keyClick(focus(), Qt::Key_Tab);
    QCOMPARE(FocusStops::name(focus()), before);
}

// Escape closes a presented form as the Cancel (or Done) of its bar does; the play options, pushed
// over the folder browser, go back to the browser alone, whose Escape then closes the stack.
void TestFormsKeyboard::escapeClosesAsTheBarsCancelDoes_data()
{
    addForms({Form::Login, Form::AddComputer, Form::SavedRemote, Form::PlayOptions, Form::InternetStreams});
}

void TestFormsKeyboard::escapeClosesAsTheBarsCancelDoes()
{
    QFETCH(int, form);
    QFETCH(QSize, size);
    harness_ = std::make_unique<ScreenHarness>(size);
    Screen *screen = present(Form(form));
    QVERIFY(screen);
    QTRY_VERIFY(screen->isAppeared());
    QPointer<Screen> stack = presentedStack();
    QVERIFY(stack);
    if (Form(form) == Form::AddComputer)
        QTest::keyClicks(focus(), QStringLiteral("Never saved"));
    QWidget *target = focus() ? focus() : stack->view();
    QTest::keyClick(target, Qt::Key_Escape);
    if (Form(form) == Form::PlayOptions) {
        QTRY_VERIFY(browser_->isAppeared());
        QVERIFY(!screen->isAppeared());
        QCOMPARE(presentedStack(), stack.data());
        QTest::keyClick(focus() ? focus() : browser_->view(), Qt::Key_Escape);
    }
    QTRY_VERIFY2(!presentedStack(), qPrintable(screen->title()));
    QTRY_VERIFY(!screen->isAppeared());
    QVERIFY(harness_->navigation()->topViewController()->isAppeared());
    // Cancelled, a computer never saved leaves nothing behind.
    if (Form(form) == Form::AddComputer)
        QVERIFY(CentralAccessFactory::sharedFactory().savedRemotes()->remotes().isEmpty());
}

// Return in the address, the form's last field, saves the new computer as the bar's Save does.
void TestFormsKeyboard::returnInTheAddressSavesTheComputer()
{
    harness_ = std::make_unique<ScreenHarness>(ScreenshotWriter::Phone);
    SavedViewController &editor = SavedViewController::sharedInstance();
    QVERIFY(present(Form::AddComputer));
    QTRY_VERIFY(editor.isAppeared() && editor.isEditing());
    QVERIFY(UserDriver::click(editor.nameField()->lineEdit()));
    QTest::keyClicks(focus(), QStringLiteral("Study"));
    QVERIFY(UserDriver::click(editor.ipField()->lineEdit()));
    QTest::keyClicks(focus(), QStringLiteral("192.168.1.5"));
    QTest::keyClick(focus(), Qt::Key_Return);
    QTRY_VERIFY(!editor.isEditing());
    const QList<SavedRemote> saved = CentralAccessFactory::sharedFactory().savedRemotes()->remotes();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().name, QStringLiteral("Study"));
    QCOMPARE(saved.first().host, QStringLiteral("http://192.168.1.5:54340"));
    QCOMPARE(editor.ipField()->text(), QStringLiteral("http://192.168.1.5:54340"));
    // The form keeps the keyboard once saved.
    QTRY_VERIFY(focus() && presentedStack() && presentedStack()->view()->isAncestorOf(focus()));

    // Return in the name, the first field, goes on to the address.
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Edit"))));
    QTRY_VERIFY(editor.isEditing());
    QVERIFY(UserDriver::click(editor.nameField()->lineEdit()));
    QTest::keyClick(focus(), Qt::Key_Return);
    QCOMPARE(focus(), editor.ipField()->lineEdit());
}

// Return in the stream's name, the form's last field, does what the play button does: here the
// address is none, which the play button answers with "Doh!".
void TestFormsKeyboard::returnInTheStreamNameAsksToPlay()
{
    harness_ = std::make_unique<ScreenHarness>(ScreenshotWriter::Phone);
    NetworkLinkController &streams = NetworkLinkController::sharedInstance();
    QVERIFY(present(Form::InternetStreams));
    QTRY_VERIFY(streams.isAppeared());
    QVERIFY(UserDriver::click(streams.URLField()->lineEdit()));
    QTest::keyClicks(focus(), QStringLiteral("not an address"));
    QVERIFY(UserDriver::click(streams.nameField()->lineEdit()));
    QTest::keyClicks(focus(), QStringLiteral("Radio"));
    QTest::keyClick(focus(), Qt::Key_Return);
    QTRY_VERIFY(UserDriver::alert(QStringLiteral("Doh!")));
    QCOMPARE(UserDriver::alert(QStringLiteral("Doh!"))->message(), QStringLiteral("Sorry, that stream address is invalid."));
}

// The editor's Help page and back: the name typed and the editing are as they were left.
void TestFormsKeyboard::backFromHelpTheEditorIsAsItWasLeft()
{
    harness_ = std::make_unique<ScreenHarness>(ScreenshotWriter::Phone);
    SavedViewController &editor = SavedViewController::sharedInstance();
    QVERIFY(present(Form::SavedRemote));
    QTRY_VERIFY(editor.isAppeared());
    QVERIFY(!editor.isEditing());
    QCOMPARE(editor.nameField()->text(), QStringLiteral("Den"));
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Edit"))));
    QTRY_VERIFY(editor.isEditing());
    // The name field takes the typing as editing starts.
    QTRY_COMPARE(focus(), editor.nameField()->lineEdit());
    QTest::keyClicks(focus(), QStringLiteral(" Study"));
    QVERIFY(UserDriver::click(editor.helpButton()));
    QTRY_VERIFY(help_->page && help_->page->isAppeared());
    QTest::keyClick(focus() ? focus() : help_->page->view(), Qt::Key_Escape);
    QTRY_VERIFY(editor.isAppeared());
    QCOMPARE(editor.nameField()->text(), QStringLiteral("Den Study"));
    QVERIFY(editor.isEditing());
    QVERIFY(editor.nameField()->isEnabled());
    QTRY_COMPARE(focus(), editor.nameField()->lineEdit());
    // Nothing was saved on the way.
    QCOMPARE(remote_->name(), QStringLiteral("Den"));
}

// "Help" and "Delete Remote" are the application's blue buttons, their titles white.
void TestFormsKeyboard::editorButtonsAreBlueButtons()
{
    harness_ = std::make_unique<ScreenHarness>(ScreenshotWriter::Phone);
    SavedViewController &editor = SavedViewController::sharedInstance();
    QVERIFY(present(Form::SavedRemote));
    QTRY_VERIFY(editor.isAppeared());
    std::unique_ptr<Button> blue(UIButtonReelcastStyling::flexibleBlueButton());
    for (Button *button : {editor.helpButton(), editor.deleteButton()}) {
        QVERIFY(button->isVisible());
        QCOMPARE(button->backgroundImage(Control::Normal).pixels(), blue->backgroundImage(Control::Normal).pixels());
        QCOMPARE(button->backgroundImage(Control::Highlighted).pixels(), blue->backgroundImage(Control::Highlighted).pixels());
        QCOMPARE(button->currentTitleColor(), QColor(Qt::white));
    }
    QVERIFY(harness_->screenshot(QStringLiteral("Forms-SavedRemote")));
}

// "Delete this remote?" offers its Cancel at every size; Cancel keeps the computer.
void TestFormsKeyboard::deleteSheetOffersCancel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

void TestFormsKeyboard::deleteSheetOffersCancel()
{
    QFETCH(QSize, size);
    harness_ = std::make_unique<ScreenHarness>(size);
    SavedViewController &editor = SavedViewController::sharedInstance();
    CentralAccessFactory::sharedFactory().savedRemotes()->saveRemote(remote_->savedRemote());
    QVERIFY(present(Form::SavedRemote));
    QTRY_VERIFY(editor.isAppeared());
    QVERIFY(UserDriver::click(editor.deleteButton()));
    QTRY_COMPARE(ActionSheetView::visibleSheets().size(), 1);
    ActionSheetView *sheet = ActionSheetView::visibleSheets().constFirst();
    QCOMPARE(sheet->title(), QStringLiteral("Delete this remote?"));
    QPushButton *cancel = sheet->button(sheet->cancelButtonIndex());
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QVERIFY(cancel->isVisible());
    QVERIFY(UserDriver::onTop(cancel));
    QVERIFY(harness_->screenshot(QStringLiteral("Forms-DeleteRemoteSheet")));
    QVERIFY(UserDriver::click(cancel));
    QTRY_VERIFY(ActionSheetView::visibleSheets().isEmpty());
    QCOMPARE(CentralAccessFactory::sharedFactory().savedRemotes()->remotes().size(), 1);
    QVERIFY(editor.isAppeared());
}

QTEST_MAIN(TestFormsKeyboard)
#include "tst_FormsKeyboard.moc"
