// The application's pages on a real X server (Xvfb, no window manager; tests/support/with-xvfb.sh),
// opened with the pointer through the server as a person's mouse opens them (xdotool): the help
// page, the statistics screen's "Read more" page, "More Quellmoor Applications" and "About
// Quellmoor Software" read at the one body text size, in a phone-sized and a tablet-sized window,
// as the X server shows them.
#include "app/ReelcastApplication.h"
#include "foundation/ClassyTable.h"
#include "foundation/NSUserDefaultsQS.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/WebView.h"
#include "screens/AnalyticsOptOutController.h"
#include "screens/SettingsViewController.h"
#include "screens/WebViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/MovieSideHubScreens.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"
#include "support/XDriver.h"

#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <memory>

namespace {
// Timeout in milliseconds for the waits that take it; such a wait fails only after 30 seconds
// without its condition holding.
constexpr int ScreenTimeoutMs = 30000;

// The pixel sizes of the page's text outside its headings.
QList<int> bodyTextSizes(WebView *view)
{
    // Sizes are kept in first-seen order without repeats, so a page drawn at one size gives a
    // one-element list; a page with no body text gives an empty one.
    QList<int> sizes;
    // Fragment fonts are resolved against the document's default font, so a fragment with no size
    // of its own measures at the default's size.
    const QFont base = view->document()->defaultFont();
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0)
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // Whitespace-only fragments, such as spaces between elements, are skipped so their
            // font does not add a size.
            if (it.fragment().text().trimmed().isEmpty())
                continue;
            // QFontInfo gives the pixel size of the font actually matched, which is the same
            // measure used for the expected body size.
            const int size = QFontInfo(it.fragment().charFormat().font().resolve(base)).pixelSize();
            if (!sizes.contains(size))
                sizes << size;
        }
    }
    return sizes;
}
} // namespace

// One application runs for the whole object, so the data rows share it and each page must leave
// the main stack back at its root.
class TestPagesUnderX : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void pagesReadAtOneSize_data();
    void pagesReadAtOneSize();

private:
    QSNavigationController *main() const { return HubController::sharedInstance().mainNavController(); }
    void clickWhenShown(const std::function<QWidget *()> &find, const QString &what);
    void bringIntoView(const QString &row);

    // Declared before application_, so when the object is destroyed the application goes first.
    std::unique_ptr<TempDataRoot> dataRoot_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestPagesUnderX::initTestCase()
{
    // The test stops here on any platform other than xcb, because clicks, keys and screen grabs go
    // through the X server.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    NoInterfaceWebViewController::setResourceRootForTesting(QStringLiteral(REELCAST_SITE_ROOT));
    dataRoot_ = std::make_unique<TempDataRoot>();
    // A returning user: the set-up help was offered on an earlier start.
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    // Screens push and pop without transitions, so the appear and disappear waits settle directly.
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(application_->window());
    // Pointer clicks only land once the X server has exposed the window.
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
}

void TestPagesUnderX::cleanupTestCase()
{
    // Teardown reverses setup: application, screens, resource root, then data root.
    application_.reset();
    ApplicationScreens::takeDown();
    NoInterfaceWebViewController::setResourceRootForTesting({});
    dataRoot_.reset();
}

void TestPagesUnderX::clickWhenShown(const std::function<QWidget *()> &find, const QString &what)
{
    // find is called again on each retry, so a widget that does not yet exist counts as not shown;
    // on timeout the message names the step and lists the texts on screen.
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::onTop(find()), qPrintable(what + QStringLiteral(": ") + UserDriver::shownTexts()),
                              ScreenTimeoutMs);
    // The widget is looked up again, so the click goes to the current one at its current position.
    QVERIFY(XDriver::clickAt(find()));
}

// A row further down Settings, brought into view as a person scrolls to it.
void TestPagesUnderX::bringIntoView(const QString &row)
{
    SettingsViewController &settings = SettingsViewController::sharedInstance();
    QTRY_VERIFY_WITH_TIMEOUT(settings.isAppeared(), ScreenTimeoutMs);
    ClassyTable *table = settings.table();
    // Rows are scrolled to the middle one at a time, section by section, and scrolling stops once
    // the row's cell is on top. If it never is, the loops end without failing and the following
    // click fails instead.
    for (int section = 0; section < table->numberOfSections() && !UserDriver::onTop(UserDriver::cell(row)); ++section) {
        for (int index = 0; index < table->numberOfRowsInSection(section) && !UserDriver::onTop(UserDriver::cell(row));
             ++index) {
            table->scrollToRowAtIndexPath(IndexPath(section, index), TableView::ScrollPosition::Middle, false);
            // Lets the table lay out after each scroll before the next on-top check.
            QCoreApplication::processEvents();
        }
    }
}

void TestPagesUnderX::pagesReadAtOneSize_data()
{
    QTest::addColumn<QSize>("size");
    // The data tag ("phone" or "tablet") also goes into the screenshot file names.
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

void TestPagesUnderX::pagesReadAtOneSize()
{
    QFETCH(QSize, size);
    application_->window()->resize(size);
    // Waits for the main view to take the new width before any page is opened.
    QTRY_COMPARE(main()->view()->width(), size.width());
    const auto cell = [](const QString &title) {
        // Returns a finder rather than a widget, so clickWhenShown can look the cell up again on
        // each retry.
        return [title] { return static_cast<QWidget *>(UserDriver::cell(title)); };
    };
    // Expected size in pixels, measured the same way as bodyTextSizes, so the two compare
    // directly.
    const int body = QFontInfo(Fonts::preferredFont(Fonts::TextStyle::Body)).pixelSize();
    WebViewController &web = WebViewController::sharedInstance();
    // Where each page is opened from: the computers list, Settings, the statistics screen.
    struct Page
    {
        QString name;
        QStringList path;
        QString title;
    };
    // Each path is clicked in order from the root screen; title is the navigation bar text
    // expected on the page.
    const QList<Page> pages{
        {QStringLiteral("help"), {QStringLiteral("Help")}, QStringLiteral("Reelcast help")},
        {QStringLiteral("other-applications"),
         {QStringLiteral("Settings"), QStringLiteral("More Quellmoor Applications")},
         QStringLiteral("Not available")},
        {QStringLiteral("about"),
         {QStringLiteral("Settings"), QStringLiteral("About Quellmoor Software")},
         QStringLiteral("About Quellmoor")},
        {QStringLiteral("read-more"),
         {QStringLiteral("Settings"), QStringLiteral("Anonymous Statistics"), QStringLiteral("Read more")},
         QStringLiteral("Privacy")},
    };
    for (const Page &page : pages) {
        for (const QString &step : page.path) {
            // "Read more" is a button on the statistics screen, not a table row, so it is neither
            // scrolled to nor looked up as a cell.
            if (step == QLatin1String("Read more")) {
                clickWhenShown([step] { return static_cast<QWidget *>(UserDriver::button(step)); }, step);
                continue;
            }
            // "Help" and "Settings" are reached without scrolling; any other step is a Settings
            // row and is scrolled to first.
            if (step != QLatin1String("Settings") && step != QLatin1String("Help"))
                bringIntoView(step);
            clickWhenShown(cell(step), step);
        }
        QTRY_VERIFY_WITH_TIMEOUT(web.isAppeared(), ScreenTimeoutMs);
        auto *stack = web.ancestorScreen<QSNavigationController>();
        QVERIFY(stack);
        const QList<int> sizes = bodyTextSizes(web.actualWebView());
        // With a body size of 16, {16} passes; {16, 13} fails with "help: 16 px and others, not
        // 16". An empty list reports 0.
        QVERIFY2(sizes == QList<int>{body}, qPrintable(QStringLiteral("%1: %2 px and others, not %3")
                                                           .arg(page.name).arg(sizes.value(0)).arg(body)));
        QTRY_COMPARE(stack->navigationBar()->titleLabel()->text(), page.title);
        // What the X server shows: the page drawn, not a blank window.
        QImage shown;
        // The comma expression grabs the window again on each retry and accepts the grab only when
        // it has more than two colours.
        QTRY_VERIFY_WITH_TIMEOUT((shown = XDriver::onScreen(application_->window()), UserDriver::distinctColours(shown) > 2),
                                 ScreenTimeoutMs);
        // For example, SitePageUnderX-help-phone.png.
        const QString file = QStringLiteral("SitePageUnderX-%1-%2.png").arg(page.name, QTest::currentDataTag());
        QVERIFY(shown.save(QDir(ScreenshotWriter::folder()).filePath(file)));
        // Back as a person goes back: Escape, and "Done" on the statistics screen.
        QVERIFY(XDriver::key(QStringLiteral("Escape")));
        QTRY_VERIFY_WITH_TIMEOUT(!web.isAppeared(), ScreenTimeoutMs);
        // After the page closes, the statistics screen is still showing, and its "Done" button
        // dismisses it.
        if (page.path.contains(QStringLiteral("Read more")))
            clickWhenShown([] { return static_cast<QWidget *>(UserDriver::button(QStringLiteral("Done"))); },
                           QStringLiteral("Done"));
        // A second Escape closes Settings, so every page ends with the stack at one controller
        // before the next begins.
        if (page.path.first() == QLatin1String("Settings")) {
            QTRY_VERIFY_WITH_TIMEOUT(SettingsViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
            QVERIFY(XDriver::key(QStringLiteral("Escape")));
        }
        QTRY_COMPARE_WITH_TIMEOUT(main()->viewControllers().size(), 1, ScreenTimeoutMs);
    }
}

QTEST_MAIN(TestPagesUnderX)
#include "tst_PagesUnderX.moc"
