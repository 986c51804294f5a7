// The application's own pages on the real application, started in this process as the program
// starts it, opened from the screens that show them and used with the mouse: every page reads at
// the one body text size whoever opens it and whatever the window's size, the bar names each page,
// the maker's pages come with the application, what the pages and house adverts tell a person to
// choose is where they say it is, the news says once that a feed is not available, and mail that
// cannot leave says so.
#include "app/ReelcastApplication.h"
#include "ads/QSStaticAdView.h"
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "foundation/NSUserDefaultsQS.h"
#include "helperlink/BonjourService.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/controller/MovieController.h"
#include "library/downloads/DBDownloadManager.h"
#include "library/downloads/LocalFileDropboxDownloadMovie.h"
#include "platform/MailComposer.h"
#include "platform/Paths.h"
#include "platform/XdgMailComposer.h"
#include "platform/ui/ActionSheetView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewCellAccessory.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"
#include "screens/FeedsView.h"
#include "screens/FeedsViewController.h"
#include "screens/LoggingViewController.h"
#include "screens/MovieActionsViewController.h"
#include "screens/MovieListViewController.h"
#include "screens/SavedViewController.h"
#include "screens/SettingsViewController.h"
#include "screens/WebViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/FakeNetService.h"
#include "support/FileHostServer.h"
#include "support/MovieSideHubScreens.h"
#include "support/RecordingMailComposer.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontInfo>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <functional>
#include <memory>

namespace {
// The longest wait for a screen to appear, in milliseconds (30 s). The QTRY_..._WITH_TIMEOUT waits
// use it; the plain QTRY waits keep Qt's own default.
constexpr int ScreenTimeoutMs = 30000;
// Built by joining the REELCAST_SITE_ROOT macro with the folder name. Pages are read from here as
// "<name>.htm", both by pageText and by checkPage's expected URL, so the text checked and the page
// shown come from one folder.
const QString SiteFolder = QStringLiteral(REELCAST_SITE_ROOT "/Reelcast_Site");
// The file initTestCase writes into the documents folder. The movie lists, openLocalMovies and
// openMovieActions find it by this name.
const QString LocalMovie = QStringLiteral("Harbour.mp4");

// The pixel sizes the page's text is drawn at, headings left out: the body text of the page.
QList<int> bodyTextSizes(WebView *view)
{
    // Distinct sizes in first-seen order, so a page whose body reads at one size gives a
    // one-element list. Example: body fragments at 16, 16 and 13 pixels give {16, 13}, which
    // writeSizes turns into "16,13" and checkPage rejects.
    QList<int> sizes;
    // A fragment's char format holds only what the HTML set. Resolving it against the document's
    // default font fills in the rest, so a fragment with no size of its own counts at the default
    // size.
    const QFont base = view->document()->defaultFont();
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        // Heading blocks are left out, so a larger heading does not count as a second body size.
        if (block.blockFormat().headingLevel() > 0)
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Whitespace-only fragments show nothing a person reads, so their size is not counted.
            if (fragment.text().trimmed().isEmpty())
                continue;
            // QFontInfo gives the pixel size of the font actually matched, not the size asked for.
            // A point size and a pixel size that draw the same therefore count once.
            const int size = QFontInfo(fragment.charFormat().font().resolve(base)).pixelSize();
            if (!sizes.contains(size))
                sizes << size;
        }
    }
    return sizes;
}

// The texts a page or an advert names in double quotes: what it tells a person to look for.
QStringList quotedNames(const QString &text)
{
    // Compiled once. It captures the text between a pair of straight double quotes with no quote
    // inside. Example: `Tap "Settings" then "Help"` gives ["Settings", "Help"]; a lone quote with
    // no partner gives nothing.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    QStringList names;
    // Matches come left to right without overlap, so the names keep the text's order and a name
    // quoted twice is listed twice.
    for (auto match = quoted.globalMatch(text); match.hasNext();)
        names << match.next().captured(1);
    return names;
}

QString pageText(const QString &name)
{
    // An unreadable or missing page gives an empty string, which
    // everyNameInPagesAndAdvertsIsLookedFor rejects. The HTML is turned into plain text first, so
    // tags and entities do not end up inside the quoted names.
    QFile file(QDir(SiteFolder).filePath(name + QStringLiteral(".htm")));
    return file.open(QIODevice::ReadOnly) ? QTextDocumentFragment::fromHtml(QString::fromUtf8(file.readAll())).toPlainText()
                                          : QString();
}

// Every advert's text as the house advert shows it, by its tag.
QMap<QString, QString> advertTexts()
{
    // The view is made only to read its dictionary. Nothing here shows it.
    QMap<QString, QString> texts;
    QSStaticAdView view(QRect(0, 0, 320, 50));
    // Each entry of the "adverts" list is read as a map. If the key is missing, the list is empty
    // and so is the result, which the test's check of at least five adverts catches.
    for (const QVariant &entry : view.adDictionary().value(QStringLiteral("adverts")).toList()) {
        const QVariantMap advert = entry.toMap();
        // An advert with "lines" is read as those lines joined by newlines; otherwise its "text"
        // is used.
        const QVariant lines = advert.value(QStringLiteral("lines"));
        const QString text = lines.isValid() ? lines.toStringList().join(QLatin1Char('\n'))
                                             : advert.value(QStringLiteral("text")).toString();
        // Keyed by "fTag". A later advert with the same tag replaces the earlier one, and one
        // without a tag is keyed by the empty string.
        texts.insert(advert.value(QStringLiteral("fTag")).toString(), text);
    }
    return texts;
}

// A text a screen shows: a label's, a button's, a row's title, or a field's placeholder; "…" at the
// end of a name stands for what the screen adds (a device's name).
bool showsText(QWidget *widget, const QString &name)
{
    // A name ending in a space and "…" is an open name. chopped(2) removes those two characters
    // and leaves the stem.
    const bool open = name.endsWith(QStringLiteral(" …"));
    const QString stem = open ? name.chopped(2) : name;
    // Example: "Copy to …" has the stem "Copy to". A shown "Copy to Den" matches because it starts
    // with "Copy to ", but "Copy tool" does not. Names that are not open must match whole.
    const auto same = [&](const QString &text) { return open ? text.startsWith(stem + QLatin1Char(' ')) : text == stem; };
    // Tried in this order: a Label's text, a Button's current title, a field's placeholder, then
    // any other QAbstractButton's text. A widget of none of these kinds shows nothing here.
    if (auto *label = qobject_cast<Label *>(widget))
        return same(label->text());
    if (auto *button = qobject_cast<Button *>(widget))
        return same(button->currentTitle());
    // The placeholder, not the typed text, so a name that only hints at an empty field is still
    // found.
    if (auto *field = qobject_cast<QLineEdit *>(widget))
        return same(field->placeholderText());
    if (auto *plain = qobject_cast<QAbstractButton *>(widget))
        return same(plain->text());
    return false;
}

// An empty list gives "", which never equals a number. A page with no body text therefore fails
// checkPage as well.
QString writeSizes(const QList<int> &sizes)
{
    QStringList texts;
    for (int size : sizes)
        texts << QString::number(size);
    return texts.join(QLatin1Char(','));
}
} // namespace

// One application serves every test: initTestCase starts it and cleanupTestCase ends it. cleanup
// brings the screens back to the computers list in a phone-sized window after each test, so every
// test starts from the same place.
class TestSitePages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    // Qt Test runs the test functions in the order declared here, so this one runs before the
    // others.
    void folderDebugReportGoesToSupportWithThePlaylist();
    void pageReadsAtTheBodySizeAndIsNamed_data();
    void pageReadsAtTheBodySizeAndIsNamed();
    void sharingPageAfterADropboxDownload();
    void namesInPagesAndAdvertsAreOnTheScreens_data();
    void namesInPagesAndAdvertsAreOnTheScreens();
    void everyNameInPagesAndAdvertsIsLookedFor();
    void newsSaysOnceThatNoFeedIsAvailable();
    void mailThatCannotLeaveIsTold_data();
    void mailThatCannotLeaveIsTold();

private:
    // The main navigation stack. The tests read its top screen, and its bar holds the menu button
    // and the title checkPage compares.
    QSNavigationController *main() const { return HubController::sharedInstance().mainNavController(); }
    SettingsViewController &settings() const { return SettingsViewController::sharedInstance(); }
    WebViewController &web() const { return WebViewController::sharedInstance(); }
    void backToComputers();
    // Takes a finder, not a widget, so each retry looks the widget up again and a widget made late
    // or replaced is still found.
    void click(const std::function<QWidget *()> &find, const QString &what);
    void clickCell(const QString &text);
    void clickButton(const QString &title);
    void resize(const QSize &size);
    void openSettings();
    void tapSettingsRow(const QString &row);
    void openLocalMovies();
    void openMenu();
    void showHelperMovies();
    void openMovieActions(const QString &movie = LocalMovie);
    void go(const QString &route);
    void checkPage(const QString &page, const QString &title, const QString &screenshot);
    bool shownSomewhere(const QString &name);
    void writeLocalFolderMovie(const QString &name);

    // Created before the application and reset only after it in cleanupTestCase, so it outlives
    // the application.
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ReelcastApplication> application_;
    // The fake helper's service. The Remote made in showHelperMovies keeps service_.get(), so
    // cleanup clears the current remote before resetting this.
    std::unique_ptr<BonjourService> service_;
};

void TestSitePages::initTestCase()
{
    // Set before launch, so the web screens look for pages under the same root that SiteFolder and
    // checkPage use. cleanupTestCase clears it again.
    NoInterfaceWebViewController::setResourceRootForTesting(QStringLiteral(REELCAST_SITE_ROOT));
    root_ = std::make_unique<TempDataRoot>();
    // A returning user with one movie on this computer: the set-up help was offered before.
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    QDir().mkpath(Paths::documentsDir());
    QFile movie(QDir(Paths::documentsDir()).filePath(LocalMovie));
    // Open and resize are chained in one QVERIFY, so a failure of either stops the test. The new
    // file becomes 1024 * 1024 = 1,048,576 bytes long.
    QVERIFY(movie.open(QIODevice::WriteOnly) && movie.resize(1024 * 1024));
    movie.close();
    // Animations are turned off before launch, so screens reach their final places at once and the
    // geometry and onTop checks see them there.
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(application_->window());
    // Phone size first; cleanup returns the window to it after every test.
    application_->window()->resize(ScreenshotWriter::Phone);
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
    // The Settings row shows that the computers list has come up.
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::cell(QStringLiteral("Settings")), ScreenTimeoutMs);
}

void TestSitePages::cleanupTestCase()
{
    // Torn down in reverse of set-up: the application, then its screens, then the web resource
    // root, and the data root last.
    application_.reset();
    ApplicationScreens::takeDown();
    NoInterfaceWebViewController::setResourceRootForTesting({});
    root_.reset();
}

void TestSitePages::cleanup()
{
    // Runs first, so screens a failed test left open are closed before the remote and service they
    // show go away.
    backToComputers();
    // Cleared before service_ is freed, because the remote holds a pointer to it.
    CentralAccessFactory::sharedFactory().setCurrentRemote(nullptr);
    service_.reset();
    // A Dropbox download a test started goes with it.
    for (const auto &movie : DBDownloadManager::sharedInstance().existingMovies())
        movie->deleteMovie();
    // Deleting may finish later, so the test waits until the manager lists no movies.
    QTRY_VERIFY_WITH_TIMEOUT(DBDownloadManager::sharedInstance().existingMovies().isEmpty(), ScreenTimeoutMs);
    // Turned off again, so only the routes that set it show the debugging rows.
    NSUserDefaultsQS::removeObjectForKey(SettingsViewController::DebuggingKey);
    application_->window()->resize(ScreenshotWriter::Phone);
}

// ---- driving

// Everything closed, as a person leaves the screens: the computers list in front.
void TestSitePages::backToComputers()
{
    // Dismissed without animation, so they are gone at once, before the drawer and the presented
    // screens are dealt with.
    for (AlertView *alert : AlertView::visibleAlerts())
        alert->dismiss(false);
    for (ActionSheetView *sheet : ActionSheetView::visibleSheets())
        sheet->dismiss(false);
    QSDrawerController *drawer = HubController::sharedInstance().drawerController();
    // As a person closes a drawer (Escape, or a choice in it): its content goes with it.
    if (drawer->openSide() != DrawerController::Side::None)
        UserDriver::key(Qt::Key_Escape);
    // Escape only starts the closing; this waits until the drawer has closed.
    QTRY_COMPARE(drawer->openSide(), DrawerController::Side::None);
    // Three presenters are checked in turn: the drawer, the top of the main stack, and the stack
    // itself. Each one that presents a screen dismisses it without animation; a null top is
    // skipped.
    for (Screen *presenter : {static_cast<Screen *>(drawer), main()->topViewController(), static_cast<Screen *>(main())}) {
        if (presenter && presenter->presentedScreen())
            presenter->dismissScreen(false);
    }
    // The stack must come back to a single screen, the computers list at its root.
    HubController::sharedInstance().showRemotesList();
    QTRY_COMPARE(main()->viewControllers().size(), 1);
    // Checked again once the list is shown, so the test starts with both the stack at its root and
    // the drawer closed.
    QTRY_COMPARE(drawer->openSide(), DrawerController::Side::None);
    // The Settings row on top shows that nothing lies over the list.
    QTRY_VERIFY(UserDriver::onTop(UserDriver::cell(QStringLiteral("Settings"))));
}

// A click on what a person sees: once it is on screen and nothing lies over it.
void TestSitePages::click(const std::function<QWidget *()> &find, const QString &what)
{
    // find() runs again on each retry. On timeout the message lists the texts that are shown.
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::onTop(find()),
                              qPrintable(what + QStringLiteral(" not shown: ") + UserDriver::shownTexts()), ScreenTimeoutMs);
    // Looked up once more for the click itself, so it lands on the widget found last.
    QVERIFY(UserDriver::click(find()));
}

void TestSitePages::clickCell(const QString &text)
{
    click([text] { return UserDriver::cell(text); }, text);
}

void TestSitePages::clickButton(const QString &title)
{
    click([title] { return UserDriver::button(title); }, title);
}

void TestSitePages::resize(const QSize &size)
{
    application_->window()->resize(size);
    // Waits on the stack's own width rather than the window's size, so the screens have been laid
    // out at the new width before anything is measured.
    QTRY_COMPARE(main()->view()->width(), size.width());
}

void TestSitePages::openSettings()
{
    clickCell(QStringLiteral("Settings"));
    QTRY_VERIFY(settings().isAppeared());
}

void TestSitePages::tapSettingsRow(const QString &row)
{
    // tapRow returns false when no row has that title; the message names the row.
    QVERIFY2(TableReading::tapRow(settings().table(), row), qPrintable(row));
}

void TestSitePages::openLocalMovies()
{
    // The row's title comes from MovieController, so the test follows the program's own text for
    // it.
    const QString row = MovieController::titleForLocalMovies();
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(row)), ScreenTimeoutMs);
    clickCell(row);
    QTRY_VERIFY(MovieListViewController::sharedInstance().isAppeared());
    // The movie's row shows that the list has loaded, not just appeared.
    QTRY_VERIFY2_WITH_TIMEOUT(TableReading::cellTitled(MovieListViewController::sharedInstance().table(), LocalMovie),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

// A helper the user is connected to privately (its movies have actions), and its movie list, which
// also holds the movies on this computer.
void TestSitePages::showHelperMovies()
{
    // The fake service advertises publicMode "0", and the remote below is told it is not in public
    // mode. This is the private connection the comment above means.
    service_ = std::make_unique<BonjourService>(std::make_shared<FakeNetService>(QVariantMap{{"publicMode", QByteArray("0")}}));
    auto remote = std::make_shared<Remote>();
    remote->setName(QStringLiteral("Den"));
    remote->setService(service_.get());
    remote->updatePublicModeState(false);
    // Made current before the list is shown, so the list is this helper's.
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
    HubController::sharedInstance().showMoviesList();
    QTRY_VERIFY(MovieListViewController::sharedInstance().isAppeared());
    // The helper's list also holds the local movies, so the local movie's row shows that it has
    // loaded.
    QTRY_VERIFY2_WITH_TIMEOUT(TableReading::cellTitled(MovieListViewController::sharedInstance().table(), LocalMovie),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

void TestSitePages::openMenu()
{
    // The menu button on the left of the movie list's bar.
    QVERIFY(UserDriver::click(main()->navigationBar()->leftWidget()));
    // The left drawer is the menu.
    QTRY_COMPARE(HubController::sharedInstance().drawerController()->openSide(), DrawerController::Side::Left);
    // One of the menu's rows on top shows that the drawer has finished opening.
    QTRY_VERIFY(UserDriver::onTop(UserDriver::cell(QStringLiteral("Open internet stream"))));
}

void TestSitePages::openMovieActions(const QString &movie)
{
    // A shared screen. shown() looks for its view among the shown widgets rather than asking
    // isAppeared, which comes only once the drawer has finished opening.
    MovieActionsViewController &actions = MovieActionsViewController::sharedInstance();
    const auto shown = [&] { return actions.isViewLoaded() && UserDriver::shown<QWidget>().contains(actions.view()); };
    // The title must also be this movie's, because a click can land on a row that has just taken
    // another movie.
    const auto opened = [&] { return shown() && actions.title() == movie; };
    // The list is redrawn each time the helper is asked for its movies: a row can take another
    // movie just as the click lands, as it can under a person's pointer, who then tries again.
    for (int attempt = 0; attempt < 3 && !opened(); ++attempt) {
        // If another movie's actions are showing, they are closed, and the test waits until they
        // are gone before clicking again. After three attempts the check below fails and shows the
        // title it got.
        if (shown()) {
            HubController::sharedInstance().hideDrawersAndPopovers();
            QTRY_VERIFY(!shown());
        }
        // Looked up again on each attempt, since the list is redrawn.
        TableViewCell *row = TableReading::cellTitled(MovieListViewController::sharedInstance().table(), movie);
        QVERIFY(row);
        // The detail button at the right end of the row opens the movie's actions.
        auto *button = row->findChild<TableViewCellAccessory *>();
        // Only the detail button opens the actions, so the accessory must be of that type and
        // visible.
        QVERIFY(button && button->isVisible() && button->type() == TableViewCell::AccessoryType::DetailDisclosureButton);
        QVERIFY(UserDriver::click(button));
        // qWaitFor returns false on timeout, so a click that opens nothing fails here.
        QVERIFY(QTest::qWaitFor(shown, ScreenTimeoutMs));

    }
    QVERIFY2(opened(), qPrintable(actions.title()));
    // The drawer has finished opening.
    QTRY_VERIFY(actions.isAppeared());
}

// The screens the pages and adverts name, reached from the computers list as a person goes there.
void TestSitePages::go(const QString &route)
{
    // backToComputers already leaves the computers list in front, so this route has nothing to do.
    if (route == QLatin1String("computers"))
        return;
    if (route == QLatin1String("settings"))
        return openSettings();
    if (route == QLatin1String("settings, debugging")) {
        // Set before Settings opens, so Settings shows with debugging on; cleanup removes the key.
        NSUserDefaultsQS::setBool(true, SettingsViewController::DebuggingKey);
        return openSettings();
    }
    if (route == QLatin1String("statistics")) {
        openSettings();
        tapSettingsRow(QStringLiteral("Anonymous Statistics"));
        // "Read more" is the opener the statistics row of the page table clicks.
        QTRY_VERIFY(UserDriver::onTop(UserDriver::button(QStringLiteral("Read more"))));
        return;
    }
    // Covers three routes, each going one step further. Example: "new computer, listed" adds,
    // names, saves and finishes, and ends on the computers list.
    if (route.startsWith(QLatin1String("new computer"))) {
        openSettings();
        tapSettingsRow(QStringLiteral("Add computer manually"));
        SavedViewController &editor = SavedViewController::sharedInstance();
        QTRY_VERIFY(editor.isAppeared() && editor.isEditing());
        if (route == QLatin1String("new computer"))
            return;
        // "new computer, saved": named, given an address and saved.
        QVERIFY(UserDriver::click(editor.nameField()));
        UserDriver::type(QStringLiteral("Study"));
        QVERIFY(UserDriver::click(editor.ipField()));
        UserDriver::type(QStringLiteral("127.0.0.1:9"));
        clickButton(QStringLiteral("Save"));
        QTRY_VERIFY(!editor.isEditing());
        if (route == QLatin1String("new computer, saved"))
            return;
        // "new computer, listed": done, back on the computers list.
        clickButton(QStringLiteral("Done"));
        QTRY_VERIFY(settings().isAppeared());
        return backToComputers();
    }
    // Handled before openLocalMovies, because this route needs the helper's list, not the local
    // one.
    if (route == QLatin1String("helper's movie actions")) {
        showHelperMovies();
        return openMovieActions();
    }
    // Every route left from here starts on the local movies list.
    openLocalMovies();
    if (route == QLatin1String("movies"))
        return;
    if (route == QLatin1String("local movie actions"))
        return openMovieActions(LocalMovie);
    // "movies, editing" and "tags" both start in Edit mode; only "tags" goes on to tick the movie
    // and open the tags.
    if (route.startsWith(QLatin1String("movies, editing")) || route == QLatin1String("tags")) {
        clickButton(QStringLiteral("Edit"));
        QTRY_VERIFY(UserDriver::onTop(UserDriver::button(QStringLiteral("Tag"))));
        if (route != QLatin1String("tags"))
            return;
        // The movie ticked, then "Tag".
        TableViewCell *row = TableReading::cellTitled(MovieListViewController::sharedInstance().table(), LocalMovie);
        QVERIFY(row);
        auto *tick = row->findChild<CheckBox *>();
        QVERIFY(tick && tick->isVisible());
        QVERIFY(UserDriver::click(tick));
        QTRY_VERIFY(tick->isSelected());
        clickButton(QStringLiteral("Tag"));
        // The "TV Shows" row shows that the tag choices are up.
        QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(QStringLiteral("TV Shows"))), ScreenTimeoutMs);
        return;
    }
    if (route == QLatin1String("add a movie")) {
        clickButton(QStringLiteral("Add a movie"));
        // Exactly one sheet: the one "Add a movie" opens.
        QTRY_COMPARE(ActionSheetView::visibleSheets().size(), 1);
        return;
    }
    if (route == QLatin1String("menu"))
        return openMenu();
    if (route == QLatin1String("dropbox")) {
        openMenu();
        clickCell(QStringLiteral("Open from Dropbox"));
        QTRY_VERIFY(UserDriver::alert(QStringLiteral("Open from Dropbox")));
        return;
    }
    // An unknown route fails the test rather than checking names on whatever screen happens to be
    // up.
    QFAIL(qPrintable(QStringLiteral("no route ") + route));
}

// Shown on a screen in front, scrolling its lists as a person would to look for it.
bool TestSitePages::shownSomewhere(const QString &name)
{
    // Scans every shown widget with showsText.
    const auto look = [&] {
        for (QWidget *widget : UserDriver::shown<QWidget>())
            if (showsText(widget, name))
                return true;
        return false;
    };
    if (look())
        return true;
    // If the name is not shown at first, each row of every shown table is scrolled to the middle.
    // Events are processed and the test looks again, stopping at the first match.
    for (TableView *table : UserDriver::shown<TableView>()) {
        for (int section = 0; section < table->numberOfSections(); ++section) {
            for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
                // false: no scrolling animation, so the row is in place once events are processed.
                table->scrollToRowAtIndexPath(IndexPath(section, row), TableView::ScrollPosition::Middle, false);
                QCoreApplication::processEvents();
                if (look())
                    return true;
            }
        }
    }
    return false;
}

// The page in front: the application's own copy, at the body text size, its bar naming it.
void TestSitePages::checkPage(const QString &page, const QString &title, const QString &screenshot)
{
    WebViewController &screen = web();
    QTRY_VERIFY_WITH_TIMEOUT(screen.isAppeared(), ScreenTimeoutMs);
    // An empty page is the log, whose file name is not known in advance, so its URL is not
    // checked.
    if (!page.isEmpty())
        QTRY_COMPARE(screen.currentUrl(), QUrl::fromLocalFile(QDir(SiteFolder).filePath(page + QStringLiteral(".htm"))));
    // The page must be the top screen of whatever navigation stack holds it, so its bar is the one
    // whose title is read.
    auto *stack = screen.ancestorScreen<QSNavigationController>();
    QVERIFY(stack);
    QCOMPARE(stack->topViewController(), &screen);
    // The body size as pixels, the same unit bodyTextSizes gives.
    const int body = QFontInfo(Fonts::preferredFont(Fonts::TextStyle::Body)).pixelSize();
    // Retried while the page loads. Comparing strings makes a failure show every size found.
    // Example: body 17 and sizes {17} give "17" and "17".
    QTRY_COMPARE(writeSizes(bodyTextSizes(screen.actualWebView())), QString::number(body));
    // An empty title means the bar shows the loaded file's name, as for the log.
    const QString expectedTitle = title.isEmpty() ? QFileInfo(screen.currentUrl().toLocalFile()).fileName() : title;
    QCOMPARE(stack->navigationBar()->titleLabel()->text(), expectedTitle);
    // The page is laid out at the view's width: nothing runs off its right edge.
    WebView *view = screen.actualWebView();
    // The one-pixel slack allows for the document's fractional width against the viewport's whole
    // pixels.
    QVERIFY2(view->document()->size().width() <= view->viewport()->width() + 1,
             qPrintable(QStringLiteral("%1 > %2").arg(view->document()->size().width()).arg(view->viewport()->width())));
    // Any window narrower than the tablet size counts as a phone in the screenshot's name.
    const bool phone = application_->window()->width() < ScreenshotWriter::Tablet.width();
    const QString file = QStringLiteral("SitePage-%1-%2.png").arg(screenshot, phone ? QStringLiteral("phone") : QStringLiteral("tablet"));
    QVERIFY(application_->window()->grab().save(QDir(ScreenshotWriter::folder()).filePath(file)));
}

void TestSitePages::writeLocalFolderMovie(const QString &name)
{
    // A folder movie: a folder holding a playlist and one segment file.
    const QString folder = QDir(Paths::documentsDir()).filePath(name);
    QVERIFY(QDir().mkpath(folder));
    QFile playlist(QDir(folder).filePath(QStringLiteral("stream.m3u8")));
    QVERIFY(playlist.open(QIODevice::WriteOnly));
    // The playlist's exact bytes, which folderDebugReportGoesToSupportWithThePlaylist compares
    // with the attachment.
    playlist.write("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nstream-001.ts\n#EXT-X-ENDLIST\n");
    playlist.close();
    QFile part(QDir(folder).filePath(QStringLiteral("stream-001.ts")));
    // A 4096-byte segment file; only its presence and size are set here.
    QVERIFY(part.open(QIODevice::WriteOnly) && part.resize(4096));
}

// ---- pages

void TestSitePages::pageReadsAtTheBodySizeAndIsNamed_data()
{
    QTest::addColumn<QString>("route");   // the screen showing what opens the page
    QTest::addColumn<QString>("opener");  // the row or button a person chooses there
    QTest::addColumn<QString>("page");    // the application's page shown (empty: the newest log)
    QTest::addColumn<QString>("title");   // the bar's title (empty: the log file's name)

    QTest::newRow("help from the computers") << "computers" << "Help" << "help" << "Reelcast help";
    QTest::newRow("streaming from the computers")
        << "computers" << "Streaming versus playing directly" << "reelcast-stream" << "Streaming";
    QTest::newRow("sharing from settings") << "settings" << "Opening files from Dropbox" << "reelcast-sharing"
                                           << "Opening files";
    QTest::newRow("help from settings") << "settings" << "Help..." << "help" << "Reelcast help";
    QTest::newRow("facebook") << "settings" << "Follow us on Facebook" << "facebook" << "Social networks";
    // Two openers lead to the same page, so a row's page name does not pick out the opener.
    QTest::newRow("forum") << "settings" << "View forum" << "unavailable" << "Not available";
    QTest::newRow("other applications") << "settings" << "More Quellmoor Applications" << "unavailable" << "Not available";
    QTest::newRow("about") << "settings" << "About Quellmoor Software" << "about" << "About Quellmoor";
    QTest::newRow("credits") << "settings" << "Credits" << "credit" << "Credits";
    QTest::newRow("statistics read more") << "statistics" << "Read more" << "privacy" << "Privacy";
    QTest::newRow("adding a computer") << "new computer" << "Help" << "helpManualEntry" << "Adding a helper";
    QTest::newRow("no tags") << "menu" << "No tags yet..." << "noTags" << "No tags";
    // Empty page and title: the newest log, checked by its file name.
    QTest::newRow("log") << "settings, debugging" << "View logs" << QString() << QString();
}

void TestSitePages::pageReadsAtTheBodySizeAndIsNamed()
{
    QFETCH(QString, route);
    QFETCH(QString, opener);
    QFETCH(QString, page);
    QFETCH(QString, title);
    // Each row runs at both sizes, going back to the computers list between them, so every page is
    // checked on a phone and a tablet and saved twice.
    for (const QSize &size : {ScreenshotWriter::Phone, ScreenshotWriter::Tablet}) {
        resize(size);
        go(route);
        // Settings routes tap a row of the settings table, the computers list and the menu take a
        // click on a cell, and the other routes click a button.
        if (route.startsWith(QLatin1String("settings")))
            tapSettingsRow(opener);
        else if (route == QLatin1String("computers") || route == QLatin1String("menu"))
            clickCell(opener);
        else
            clickButton(opener);
        if (page.isEmpty()) {
            // The log screen, then its "View log".
            LoggingViewController &logging = LoggingViewController::sharedInstance();
            QTRY_VERIFY(logging.isAppeared());
            QVERIFY(UserDriver::click(logging.viewLogButton()));
        }
        // Example: the tag "help from settings" gives "SitePage-help-from-settings-phone.png",
        // then "...-tablet.png".
        checkPage(page, title, QString(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        backToComputers();
    }
}

// "Other options..." while a Dropbox file downloads opens the page on opening files.
void TestSitePages::sharingPageAfterADropboxDownload()
{
    // A local file server that lives for this test only.
    FileHostServer host;
    // The download stops after its first bytes until the test is done with it.
    host.setFile("/films/Trip.mkv", {QByteArray(200000, 'x'), 200, true, true, {}, 0, 0, true});
    // This route ends with the "Open from Dropbox" alert up, asking for a link.
    go(QStringLiteral("dropbox"));
    AlertView *ask = UserDriver::alert(QStringLiteral("Open from Dropbox"));
    QVERIFY(UserDriver::click(ask->textFieldAtIndex(0)));
    UserDriver::type(host.url(QStringLiteral("/films/Trip.mkv")).toString());
    QVERIFY(UserDriver::click(ask->button(1)));
    const QString told = QStringLiteral("Your movie is downloading");
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::alert(told), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(UserDriver::click(UserDriver::alert(told)->button(0)));
    QTRY_VERIFY(!UserDriver::alert(told));
    ClassyTable *movies = MovieListViewController::sharedInstance().table();
    // The download shows as a row titled by its file name.
    QTRY_VERIFY_WITH_TIMEOUT(TableReading::cellTitled(movies, QStringLiteral("Trip.mkv")), ScreenTimeoutMs);
    QVERIFY(UserDriver::click(TableReading::cellTitled(movies, QStringLiteral("Trip.mkv"))));
    QTRY_COMPARE(ActionSheetView::visibleSheets().size(), 1);
    ActionSheetView *sheet = ActionSheetView::visibleSheets().constFirst();
    // indexOf gives -1 when the sheet lacks the choice; the check below then lists the titles it
    // has.
    const int other = int(sheet->buttonTitles().indexOf(QStringLiteral("Other options...")));
    QVERIFY2(other >= 0, qPrintable(sheet->buttonTitles().join(QLatin1Char('|'))));
    QVERIFY(UserDriver::click(sheet->button(other)));
    checkPage(QStringLiteral("reelcast-sharing"), QStringLiteral("Opening files"),
              QStringLiteral("sharing-from-a-download"));
}

// ---- what the pages and adverts tell a person

namespace {
// What the pages and adverts tell a person to choose, and the screen where it is.
struct Named
{
    // The data tag; Qt's newRow takes a C string.
    const char *row;
    QString source; // a page, or "advert <tag>"
    // The texts that must be quoted in the source and found on the route's screen.
    QStringList names;
    // A route go() knows. Any other route fails the row.
    QString route;
};

const QList<Named> &namedOnScreens()
{
    // Built once. Each row is checked both ways: its names are quoted in its source and found on
    // its route's screen.
    static const QList<Named> table{
        {"help: computers", "help", {"Visible Computers", "Movies on this computer"}, "computers"},
        {"help: settings", "help", {"Setup Instructions", "Add computer manually"}, "settings"},
        {"help: movies", "help", {"Add a movie", "Edit"}, "movies"},
        {"help: local movie's actions", "help", {"Play movie with VLC", "Edit tags", "Delete movie"}, "local movie actions"},
        {"manual entry: settings", "helpManualEntry", {"Add computer manually"}, "settings"},
        {"manual entry: editor", "helpManualEntry", {"Name", "My Desktop", "Address", "Save"}, "new computer"},
        {"manual entry: saved", "helpManualEntry", {"Done", "Edit", "Delete Remote"}, "new computer, saved"},
        {"manual entry: listed", "helpManualEntry", {"Saved Remotes"}, "new computer, listed"},
        {"streaming: movies", "reelcast-stream", {"Add a movie"}, "movies"},
        {"streaming: computers", "reelcast-stream", {"Movies on this computer"}, "computers"},
        {"streaming: menu", "reelcast-stream", {"Open internet stream"}, "menu"},
        {"sharing: menu", "reelcast-sharing", {"Open from Dropbox"}, "menu"},
        {"sharing: settings", "reelcast-sharing", {"Open from Dropbox"}, "settings"},
        {"sharing: add a movie", "reelcast-sharing", {"Add a movie"}, "movies"},
        {"sharing: its sheet", "reelcast-sharing", {"Open from Dropbox"}, "add a movie"},
        {"sharing: the link", "reelcast-sharing", {"Open"}, "dropbox"},
        {"sharing: local movies", "reelcast-sharing", {"Movies on this computer"}, "computers"},
        {"about", "about", {"Version", "Build", "Email me with feedback..."}, "settings"},
        {"privacy: settings", "privacy", {"Anonymous Statistics"}, "settings"},
        {"privacy: statistics", "privacy", {"Send anonymous statistics"}, "statistics"},
        {"privacy: debugging", "privacy", {"Set crash info"}, "settings, debugging"},
        {"no tags: movies", "noTags", {"Edit"}, "movies"},
        {"no tags: editing", "noTags", {"Tag"}, "movies, editing"},
        {"no tags: tags", "noTags", {"Movies", "TV Shows"}, "tags"},
        {"no tags: actions", "noTags", {"Edit tags"}, "helper's movie actions"},
        {"not converted: actions", "notProcessed", {"Delete movie"}, "helper's movie actions"},
        {"not converted: movies", "notProcessed", {"Add a movie"}, "movies"},
        {"no movies", "noMovies", {"Add a movie"}, "movies"},
        {"advert: streams", "advert houseAdStreams", {"Open internet stream"}, "menu"},
        {"advert: gestures", "advert houseAdGestures", {"Gestures"}, "settings"},
        {"advert: help", "advert houseAdHelp", {"Help"}, "computers"},
    };
    return table;
}

// Names on the screens a helper computer brings (its folders, the quality screen, a helper
// movie's actions, a Dropbox download's choices) are those screens' own texts, which the tests
// with a helper walk; here they are only looked up among the program's texts.
const QStringList &helperScreenNames()
{
    // "Copy to …" and "Copy movie to …" are open names, looked up by their stems.
    static const QStringList names{"Streaming Quality", "Bandwidth", "Advanced", "Watch!", "Copy to …",
                                   "Copy movie to …",  "Try streaming", "Wait for download"};
    return names;
}

bool inSources(const QString &name)
{
    // Example: "Copy to …" is looked for as `"Copy to`, a string literal that starts with the
    // stem. Every .cpp under REELCAST_SOURCE_DIR is searched, subfolders included; files that
    // cannot be opened are skipped, and the first hit ends the search.
    const QString stem = name.endsWith(QStringLiteral(" …")) ? name.chopped(2) : name;
    QDirIterator files(QStringLiteral(REELCAST_SOURCE_DIR), {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(QLatin1Char('"') + stem))
            return true;
    }
    return false;
}

QString sourceText(const QString &source)
{
    // "advert " is seven characters, so mid(7) leaves the tag. An unknown tag gives an empty text.
    return source.startsWith(QLatin1String("advert ")) ? advertTexts().value(source.mid(7)) : pageText(source);
}
} // namespace

void TestSitePages::namesInPagesAndAdvertsAreOnTheScreens_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("route");
    // Each table row becomes one data row, named by its row field.
    for (const Named &named : namedOnScreens())
        QTest::newRow(named.row) << named.source << named.names << named.route;
}

void TestSitePages::namesInPagesAndAdvertsAreOnTheScreens()
{
    QFETCH(QString, source);
    QFETCH(QStringList, names);
    QFETCH(QString, route);
    const QString text = sourceText(source);
    // The source is checked before any screen is driven, so a page that drops a name fails without
    // opening anything.
    const QStringList quoted = quotedNames(text);
    for (const QString &name : names)
        QVERIFY2(quoted.contains(name),
                 qPrintable(source + QStringLiteral(" does not name \"") + name + QStringLiteral("\":\n") + text));
    go(route);
    for (const QString &name : names)
        QVERIFY2(shownSomewhere(name), qPrintable(QStringLiteral("\"%1\" is not on the screen (%2): %3")
                                                      .arg(name, route, UserDriver::shownTexts())));
}

// Every name the pages and adverts give is one the test above finds on its screen, or one of the
// helper screens' own texts: a name cannot slip into a page unchecked.
void TestSitePages::everyNameInPagesAndAdvertsIsLookedFor()
{
    QStringList sources;
    // Every page in the site folder counts, named without its extension, the way pageText reads
    // it.
    for (const QString &file : QDir(SiteFolder).entryList({QStringLiteral("*.htm")}, QDir::Files))
        sources << QFileInfo(file).completeBaseName();
    const QMap<QString, QString> adverts = advertTexts();
    // A guard: with no adverts the loop below would pass without checking any.
    QVERIFY(adverts.size() >= 5);
    for (const QString &tag : adverts.keys())
        sources << QStringLiteral("advert ") + tag;
    QStringList unchecked;
    for (const QString &source : sources) {
        const QString text = sourceText(source);
        QVERIFY2(!text.isEmpty(), qPrintable(source));
        for (const QString &name : quotedNames(text)) {
            // A name counts as looked for when any table row with the same source lists it. Only
            // otherwise is it checked among the helper names and the program's sources.
            bool looked = false;
            for (const Named &named : namedOnScreens())
                looked = looked || (named.source == source && named.names.contains(name));
            if (!looked && helperScreenNames().contains(name))
                looked = inSources(name);
            // Gathered and reported all at once, so one run names every unchecked name.
            if (!looked)
                unchecked << source + QStringLiteral(": \"") + name + QLatin1Char('"');
        }
    }
    QVERIFY2(unchecked.isEmpty(), qPrintable(unchecked.join(QLatin1Char('\n'))));
}

// ---- news and mail

void TestSitePages::newsSaysOnceThatNoFeedIsAvailable()
{
    // Without the maker's site no feed can be fetched: the news says so, once.
    go(QStringLiteral("menu"));
    clickCell(QStringLiteral("News"));
    // Null, and so a failure below, when "News" did not push the feeds screen.
    auto *news = qobject_cast<FeedsViewController *>(main()->topViewController());
    QVERIFY(news);
    QTRY_VERIFY(news->isAppeared());
    FeedsView *view = news->feedView();
    // Every fetch has finished before the rows are read.
    QTRY_COMPARE_WITH_TIMEOUT(view->waitingFeeds(), 0, ScreenTimeoutMs);
    QStringList rows = TableReading::rowTitles(qobject_cast<ClassyTable *>(view->tableView()));
    // Exactly one row, the not-available text: said once, not once per feed.
    QCOMPARE(rows, QStringList{FeedsView::NotAvailableText});
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(application_->window(), QStringLiteral("SitePage-news-no-feed")));
}

void TestSitePages::mailThatCannotLeaveIsTold_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("feedback") << "Email me with feedback...";
    QTest::newRow("connection-test") << "Server connection test";
}

void TestSitePages::mailThatCannotLeaveIsTold()
{
    QFETCH(QString, from);
    // xdg-email as it behaves where no mail program can be opened: it ends with its status 3.
    QTemporaryDir dir;
    // The script sits in a temporary folder removed at the end of the test, and the composer is
    // given its path.
    QFile program(dir.filePath(QStringLiteral("xdg-email")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\necho 'xdg-email: no method available for opening mailto:' >&2\nexit 3\n");
    program.close();
    // Only the owner needs to run it.
    QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    XdgMailComposer composer(program.fileName());
    // This composer is used until the end of the test, where it is set back to null.
    MailComposer::setCurrent(&composer);
    go(QStringLiteral("settings, debugging"));
    tapSettingsRow(from);
    // This choice opens another screen first; the right-hand button on its bar is what the test
    // clicks next.
    if (from == QLatin1String("Server connection test")) {
        QTRY_VERIFY(main()->topViewController() != &settings() && main()->topViewController()->isAppeared());
        QWidget *reply = main()->navigationBar()->rightWidget();
        QVERIFY(reply);
        QVERIFY(UserDriver::click(reply));
    }
    const QString sorry = QStringLiteral("Sorry!");
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::alert(sorry), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    // Both choices must end in the same message with a single "Ok".
    QCOMPARE(UserDriver::alert(sorry)->message(), QStringLiteral("This device is not configured to send email"));
    QCOMPARE(UserDriver::alert(sorry)->buttonTitles(), QStringList{QStringLiteral("Ok")});
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(application_->window(),
                                                  QStringLiteral("SitePage-mail-sorry-") + QTest::currentDataTag()));
    QVERIFY(UserDriver::click(UserDriver::alert(sorry)->button(0)));
    QTRY_VERIFY(!UserDriver::alert(sorry));
    MailComposer::setCurrent(nullptr);
}

void TestSitePages::folderDebugReportGoesToSupportWithThePlaylist()
{
    // Drafts the application starts are recorded in mail.drafts.
    RecordingMailComposer mail;
    writeLocalFolderMovie(QStringLiteral("Lighthouse"));
    // A forced rescan, so the new folder shows up before the list is opened; waitForRescans lets
    // it finish first.
    MovieController::sharedInstance().updateLocalMoviesForceUpdate(true);
    MovieController::sharedInstance().waitForRescans();
    NSUserDefaultsQS::setBool(true, SettingsViewController::DebuggingKey);
    // The helper's list, where the movie's actions open; it also holds this computer's movies.
    showHelperMovies();
    QTRY_VERIFY(TableReading::cellTitled(MovieListViewController::sharedInstance().table(), QStringLiteral("Lighthouse")));
    openMovieActions(QStringLiteral("Lighthouse"));
    clickCell(QStringLiteral("send debug info"));
    QTRY_COMPARE(mail.drafts.size(), 1);
    const MailDraft draft = mail.drafts.constFirst();
    QCOMPARE(draft.recipients, QStringList{QStringLiteral("logs@quellmoor.com")});
    QCOMPARE(draft.subject, QStringLiteral("Movie info for Lighthouse"));
    QCOMPARE(QFileInfo(draft.attachmentPath).fileName(), QStringLiteral("index.txt"));
    QCOMPARE(QMimeDatabase().mimeTypeForFile(draft.attachmentPath).name(), QStringLiteral("text/plain"));
    QFile attached(draft.attachmentPath);
    QFile playlist(QDir(Paths::documentsDir()).filePath(QStringLiteral("Lighthouse/stream.m3u8")));
    QVERIFY(attached.open(QIODevice::ReadOnly) && playlist.open(QIODevice::ReadOnly));
    // The attachment holds the playlist byte for byte, and the body does not carry its header, so
    // the playlist goes as a file and not in the text.
    QCOMPARE(attached.readAll(), playlist.readAll());
    QVERIFY(!draft.body.contains(QStringLiteral("#EXTM3U")));
}

QTEST_MAIN(TestSitePages)
#include "tst_SitePages.moc"
