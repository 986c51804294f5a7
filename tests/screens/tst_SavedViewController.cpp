/*
 * Drives the saved-remote editor, one shared SavedViewController, with simulated clicks and keys
 * through its own navigation bar. The tests check how a typed address becomes a stored host, that
 * cancelling a new entry stores nothing, and that deleting asks through an action sheet; they also
 * save screenshots at two sizes. Each test sets the remote and the start-editing flag, then builds
 * an EditorHost, whose destructor closes the editor again before cleanup runs. init gives every
 * test a fresh temporary data root and freshly loaded saved remotes. cleanup resets the editor,
 * the factory and the root, in that order.
 */
#include "foundation/QSInsetTextField.h"
#include "foundation/WidgetAlertPresenter.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "helperlink/SavedRemotes.h"
#include "platform/ui/ActionSheetView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "screens/style/ReelcastIcons.h"
#include "screens/style/UIViewReelcastStyling.h"
#include "screens/SavedViewController.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The editor's bar and view in one window, as its own navigation stack shows them.
class EditorHost
{
public:
    // The editor's view takes all the height under the bar. Its navigation item is pushed before
    // the appearance transition starts, which gives the bar the left and right buttons that the
    // tests click and read.
    explicit EditorHost(SavedViewController &editor, const QSize &size)
        : editor_(editor)
    {
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        bar = new NavigationBar(&window);
        layout->addWidget(bar);
        layout->addWidget(editor.view(), 1);
        bar->pushItem(editor.navigationItem());
        // Opens a non-animated appearing transition and closes it only after the window is on
        // screen.
        editor.beginAppearanceTransition(true, false);
        window.makeKeyAndVisible();
        editor.endAppearanceTransition();
    }
    // Runs the matching non-animated disappear transition, because the shared editor outlives this
    // host.
    ~EditorHost()
    {
        editor_.beginAppearanceTransition(false, false);
        editor_.endAppearanceTransition();
        // The layout made the view a child of the window, and Qt deletes child widgets with their
        // parent. Unparenting the view keeps the shared editor's view alive when the window is
        // destroyed.
        editor_.view()->setParent(nullptr);
    }
    // Clicks whichever widget the bar shows at that moment. The title helpers read the top item's
    // buttons, so they follow any mode change that a tap causes.
    void tapRight() { QTest::mouseClick(bar->rightWidget(), Qt::LeftButton); }
    void tapLeft() { QTest::mouseClick(bar->leftWidget(), Qt::LeftButton); }
    QString rightTitle() const { return bar->topItem()->rightBarButtonItem()->title(); }
    QString leftTitle() const { return bar->topItem()->leftBarButtonItem()->title(); }

    Window window;
    NavigationBar *bar = nullptr;

private:
    // Held only so the destructor can close the transition and take the view back.
    SavedViewController &editor_;
};

// Replaces a field's whole text the way a person would: click to focus, select all, delete, then
// type. With empty text only the clearing happens, which the "empty" row relies on.
void typeInto(QSInsetTextField *field, const QString &text)
{
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
}

} // namespace

class tst_SavedViewController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The looks the application sets up at launch.
        UIViewReelcastStyling::styleReelcast();
        ReelcastIcons::install();
    }
    void init()
    {
        // Animations stay off for each test and come back on in cleanup, so alpha and title checks
        // made straight after a click read the final values.
        Animations::setEnabled(false);
        // A new data root for each test, created before the factory is reset and reloaded.
        // deletingAsksFirst relies on this when it expects exactly one entry after a single save.
        root = std::make_unique<TempDataRoot>();
        CentralAccessFactory::resetForTesting();
        CentralAccessFactory::sharedFactory().loadSavedRemotes();
    }
    void cleanup()
    {
        // Undoes init in reverse: the shared editor first, then the factory, then the data root it
        // stored into.
        SavedViewController::resetForTesting();
        CentralAccessFactory::resetForTesting();
        root.reset();
        Animations::setEnabled(true);
    }

    void addressTable_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("host");
        QTest::newRow("address alone") << "192.168.1.5" << "192.168.1.5:54340" << "http://192.168.1.5:54340";
        QTest::newRow("own port") << "192.168.1.5:8080" << "192.168.1.5:8080" << "http://192.168.1.5:8080";
        QTest::newRow("scheme, no port") << "http://192.168.1.5" << "http://192.168.1.5" << "http://192.168.1.5";
        QTest::newRow("empty") << "" << ":54340" << "http://:54340";
        QTest::newRow("loopback helper") << "127.0.0.1:54341" << "127.0.0.1:54341" << "http://127.0.0.1:54341";
    }
    // Checks the static conversion first, then runs a new-computer edit end to end. A null remote
    // with start-editing set shows Save and Cancel, with the delete button at alpha 0. Saving must
    // create the remote, switch the buttons to Edit and Done, disable the name field, show the
    // delete button and store exactly one entry.
    void addressTable()
    {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, host);
        QCOMPARE(SavedViewController::addressWithPort(typed), field);

        SavedViewController &editor = SavedViewController::sharedInstance();
        editor.setRemote(nullptr);
        editor.setStartEditing(true);
        EditorHost host_(editor, QSize(375, 667));
        QCOMPARE(host_.rightTitle(), QStringLiteral("Save"));
        QCOMPARE(host_.leftTitle(), QStringLiteral("Cancel"));
        QVERIFY(editor.deleteButton()->alpha() == 0.0);
        typeInto(editor.nameField(), QStringLiteral("Den"));
        typeInto(editor.ipField(), typed);
        host_.tapRight();

        QVERIFY(editor.remote());
        QCOMPARE(editor.remote()->host(), host);
        // After saving, the address field is refilled from the host, so it shows the
        // scheme-prefixed form rather than the typed text.
        QCOMPARE(editor.ipField()->text(), host);
        QCOMPARE(editor.nameField()->text(), QStringLiteral("Den"));
        QCOMPARE(editor.deleteButton()->alpha(), 1.0);
        QCOMPARE(host_.rightTitle(), QStringLiteral("Edit"));
        QCOMPARE(host_.leftTitle(), QStringLiteral("Done"));
        QVERIFY(!editor.nameField()->isEnabled());

        // Stored once, and read back the same after a restart.
        const QList<SavedRemote> saved = CentralAccessFactory::sharedFactory().savedRemotes()->remotes();
        QCOMPARE(saved.size(), 1);
        // A second SavedRemotes loaded from storage, apart from the factory's copy, must hold one
        // entry that rebuilds into a Remote with the same host.
        SavedRemotes reread;
        reread.load();
        QCOMPARE(reread.remotes().size(), 1);
        QCOMPARE(Remote::remoteWithSavedRemote(reread.remotes().first())->host(), host);
    }

    // Phone and tablet window sizes from ScreenshotWriter, each paired with the suffix used in the
    // file name.
    void screenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("phone") << ScreenshotWriter::Phone << QStringLiteral("phone");
        QTest::newRow("tablet") << ScreenshotWriter::Tablet << QStringLiteral("tablet");
    }
    void screenshots()
    {
        QFETCH(QSize, size);
        QFETCH(QString, suffix);
        SavedViewController &editor = SavedViewController::sharedInstance();
        editor.setRemote(nullptr);
        editor.setStartEditing(true);
        EditorHost host_(editor, size);
        typeInto(editor.nameField(), QStringLiteral("Den"));
        typeInto(editor.ipField(), QStringLiteral("127.0.0.1:54341"));
        // Waits until the window is exposed before grabbing it. The image goes to
        // SavedViewController-phone.png or SavedViewController-tablet.png in the writer's folder,
        // and the save must succeed.
        QVERIFY(QTest::qWaitForWindowExposed(&host_.window));
        const QString path = QDir(ScreenshotWriter::folder())
                                 .filePath(QStringLiteral("SavedViewController-") + suffix + QStringLiteral(".png"));
        QVERIFY(host_.window.grab().save(path));
    }

    // Cancelling a new entry after typing an address must leave the editor without a remote,
    // nothing stored and the address field cleared.
    void cancellingANewComputerLeavesNothing()
    {
        SavedViewController &editor = SavedViewController::sharedInstance();
        editor.setRemote(nullptr);
        editor.setStartEditing(true);
        EditorHost host(editor, QSize(375, 667));
        typeInto(editor.ipField(), QStringLiteral("10.0.0.2"));
        host.tapLeft();
        QVERIFY(!editor.remote());
        QVERIFY(CentralAccessFactory::sharedFactory().savedRemotes()->remotes().isEmpty());
        QVERIFY(editor.ipField()->text().isEmpty());
    }

    // Saves a Remote flagged as saved, so the factory's list holds one entry. Opening the editor
    // on that remote shows the stored values read-only, with Edit on the right. Deleting must pass
    // through a two-button sheet before the entry goes.
    void deletingAsksFirst()
    {
        WidgetAlertPresenter presenter;
        auto remote = std::make_shared<Remote>();
        remote->setIsSavedRemote(true);
        remote->setHost(QStringLiteral("127.0.0.1:54341"));
        remote->setName(QStringLiteral("Den"));
        remote->save();
        QCOMPARE(CentralAccessFactory::sharedFactory().savedRemotes()->remotes().size(), 1);

        SavedViewController &editor = SavedViewController::sharedInstance();
        editor.setRemote(remote);
        EditorHost host(editor, QSize(1024, 768));
        QCOMPARE(editor.nameField()->text(), QStringLiteral("Den"));
        QCOMPARE(editor.ipField()->text(), QStringLiteral("http://127.0.0.1:54341"));
        QVERIFY(!editor.ipField()->isEnabled());
        QCOMPARE(editor.deleteButton()->alpha(), 1.0);
        QCOMPARE(host.rightTitle(), QStringLiteral("Edit"));

        QTest::mouseClick(editor.deleteButton(), Qt::LeftButton);
        // The QTRY_ macros poll while events are processed, because the sheet and the removal may
        // come after the click returns.
        QTRY_COMPARE(ActionSheetView::visibleSheets().size(), 1);
        ActionSheetView *sheet = ActionSheetView::visibleSheets().first();
        QCOMPARE(sheet->title(), QStringLiteral("Delete this remote?"));
        QCOMPARE(sheet->buttonTitles(), (QStringList{QStringLiteral("Delete"), QStringLiteral("Cancel")}));
        // Finds the Delete button by its title rather than by its position, then clicks it.
        QTest::mouseClick(sheet->button(sheet->buttonTitles().indexOf(QStringLiteral("Delete"))), Qt::LeftButton);
        QTRY_VERIFY(CentralAccessFactory::sharedFactory().savedRemotes()->remotes().isEmpty());
    }

private:
    // Owned per test: created in init and released in cleanup.
    std::unique_ptr<TempDataRoot> root;
};

QTEST_MAIN(tst_SavedViewController)
#include "tst_SavedViewController.moc"
