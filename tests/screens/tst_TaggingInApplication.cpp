// The tagging drawer of the real application, started in this process as the program starts it and
// used with the mouse and keys as a person does: a movie of this computer's list opened from its
// actions, a tag added with "Tag" and then clicked; the drawer from the keyboard.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "foundation/NSUserDefaultsQS.h"
#include "library/movies/Movie.h"
#include "platform/Paths.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewCellAccessory.h"
#include "screens/MovieActionsViewController.h"
#include "screens/TagCellController.h"
#include "screens/TaggingViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
constexpr int ScreenTimeoutMs = 30000;
const QString ThisComputer = QStringLiteral("Movies on this computer");
const QString MovieFile = QStringLiteral("Harbour clip.mp4");
} // namespace

class TestTaggingInApplication : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void addedTagTakesEveryClick_data();
    void addedTagTakesEveryClick();

private:
    HubController &hub() const { return HubController::sharedInstance(); }
    TaggingViewController &tagging() const { return TaggingViewController::sharedInstance(); }
    std::shared_ptr<TagCellController> rowOf(const QString &tag) const;
    void openTagging();
    void addTag(const QString &tag);
    // The row's box as a person sees it: shown, not covered, ticked or not.
    QString boxReads(const QString &tag) const;
    void save(const QString &name);

    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestTaggingInApplication::initTestCase()
{
    root_ = std::make_unique<TempDataRoot>();
    QVERIFY(QDir().mkpath(Paths::documentsDir()));
    MediaMaker::ClipOptions clip;
    clip.seconds = 4;
    QString error;
    QVERIFY2(MediaMaker::makeClip(QDir(Paths::documentsDir()).filePath(MovieFile), clip, &error), qPrintable(error));
    // A returning user: the set-up help was offered on an earlier start.
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(application_->window());
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
}

void TestTaggingInApplication::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    root_.reset();
}

void TestTaggingInApplication::cleanup()
{
    hub().hideDrawersAndPopovers();
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
    hub().showRemotesList();
    QTRY_COMPARE_WITH_TIMEOUT(hub().mainNavController()->viewControllers().size(), 1, ScreenTimeoutMs);
}

std::shared_ptr<TagCellController> TestTaggingInApplication::rowOf(const QString &tag) const
{
    for (const auto &row : tagging().table()->allCells()) {
        if (row->title() == tag)
            return std::static_pointer_cast<TagCellController>(row);
    }
    return nullptr;
}

QString TestTaggingInApplication::boxReads(const QString &tag) const
{
    const auto row = rowOf(tag);
    if (!row)
        return QStringLiteral("no row");
    CheckBox *box = row->checkbox().get();
    if (!box->isVisible() || !UserDriver::onTop(box))
        return QStringLiteral("not shown");
    return box->isSelected() ? QStringLiteral("ticked") : QStringLiteral("unticked");
}

void TestTaggingInApplication::save(const QString &name)
{
    QCoreApplication::processEvents();
    QVERIFY(application_->window()->grab().save(
        QDir(ScreenshotWriter::folder()).filePath(name + QLatin1Char('-') + QLatin1String(QTest::currentDataTag()) + QStringLiteral(".png"))));
}

// This computer's list, the movie's actions button, "Edit tags", all with the mouse.
void TestTaggingInApplication::openTagging()
{
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(ThisComputer) && UserDriver::onTop(UserDriver::cell(ThisComputer)), ScreenTimeoutMs);
    QVERIFY(UserDriver::click(UserDriver::cell(ThisComputer)));
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(MovieFile) && UserDriver::onTop(UserDriver::cell(MovieFile)), ScreenTimeoutMs);
    TableViewCellAccessory *actions = nullptr;
    QTRY_VERIFY((actions = UserDriver::cell(MovieFile)->findChild<TableViewCellAccessory *>()) && UserDriver::onTop(actions));
    QVERIFY(UserDriver::click(actions));
    const QString editTags = QStringLiteral("Edit tags");
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(editTags) && UserDriver::onTop(UserDriver::cell(editTags)), ScreenTimeoutMs);
    QVERIFY(UserDriver::click(UserDriver::cell(editTags)));
    QTRY_VERIFY_WITH_TIMEOUT(tagging().isAppeared() && UserDriver::button(QStringLiteral("Tag"))
                                 && UserDriver::onTop(UserDriver::button(QStringLiteral("Tag"))),
                             ScreenTimeoutMs);
}

// "Tag", the tag typed into the alert's field, "Add".
void TestTaggingInApplication::addTag(const QString &tag)
{
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Tag"))));
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    QPointer<AlertView> alert = AlertView::visibleAlerts().constFirst();
    QCOMPARE(alert->title(), QStringLiteral("Add a tag"));
    QTRY_VERIFY(alert->textFieldAtIndex(0)->hasFocus());
    UserDriver::type(tag);
    QVERIFY(UserDriver::click(alert->button(1)));
    QTRY_VERIFY(!alert || !AlertView::visibleAlerts().contains(alert));
    QTRY_VERIFY(UserDriver::cell(tag) && UserDriver::onTop(UserDriver::cell(tag)));
}

void TestTaggingInApplication::addedTagTakesEveryClick_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

// A tag added with "Tag" comes first and ticked, as it is to be given to the movie; from the first
// click on, each click on its row (or on its box) flips it, and "Save" gives the movie what shows.
void TestTaggingInApplication::addedTagTakesEveryClick()
{
    QFETCH(QSize, size);
    application_->window()->resize(size);
    QTRY_COMPARE(application_->window()->size(), size);
    openTagging();
    if (QTest::currentTestFailed())
        return;
    const QString tag = QStringLiteral("Kids ") + QLatin1String(QTest::currentDataTag());
    addTag(tag);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(tagging().table()->cellForRowAtIndexPath(IndexPath(0, 0))->textLabel()->text(), tag);
    QCOMPARE(boxReads(tag), QStringLiteral("ticked"));
    QCOMPARE(tagging().tagState().objectForKey(tag).toInt(), 1);
    save(QStringLiteral("TaggingInApplication-added"));

    QStringList reads;
    for (int click = 1; click <= 3; ++click) {
        QVERIFY(UserDriver::click(UserDriver::cell(tag)));
        reads << boxReads(tag) + QLatin1Char('/') + QString::number(tagging().tagState().objectForKey(tag).toInt());
    }
    QVERIFY(UserDriver::click(rowOf(tag)->checkbox().get()));
    reads << boxReads(tag) + QLatin1Char('/') + QString::number(tagging().tagState().objectForKey(tag).toInt());
    QCOMPARE(reads, (QStringList{"unticked/0", "ticked/1", "unticked/0", "ticked/1"}));
    save(QStringLiteral("TaggingInApplication-clicked"));

    // From the keyboard: Tab reaches "Tag", Return asks for a tag, Escape cancels the question and
    // leaves the rows as they were.
    QWidget *tagButton = UserDriver::button(QStringLiteral("Tag"));
    for (int i = 0; i < 12 && QApplication::focusWidget() != tagButton; ++i)
        UserDriver::key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), tagButton);
    UserDriver::key(Qt::Key_Return);
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    QPointer<AlertView> asked = AlertView::visibleAlerts().constFirst();
    QCOMPARE(asked->title(), QStringLiteral("Add a tag"));
    UserDriver::key(Qt::Key_Escape);
    QTRY_VERIFY(!asked || !AlertView::visibleAlerts().contains(asked));
    QCOMPARE(boxReads(tag), QStringLiteral("ticked"));

    // Saved with the mouse: the movie has the tag.
    QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Save"))));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
    const auto movie = Movie::movieForPath(QDir(Paths::documentsDir()).filePath(MovieFile));
    QVERIFY(movie);
    QVERIFY2(movie->tags().contains(tag), qPrintable(QStringList(movie->tags().values()).join(QStringLiteral(", "))));
}

QTEST_MAIN(TestTaggingInApplication)
#include "tst_TaggingInApplication.moc"
