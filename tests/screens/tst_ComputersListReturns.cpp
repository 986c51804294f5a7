// The real application, started in this process as the program starts it, with four computers saved
// by address: the sample helper behind a password ("Den"), another one behind its own ("Guest"), the
// same reached over IPv6 ("V6") and an address nothing answers at ("Bad1"). Each is opened from the
// computers list and left again, several rounds, by Escape, by Alt+Left and by the bar's left item
// (the menu, whose first row goes back to the computers), the window enlarged and pictured meanwhile:
// every row of the list is drawn again with its title and its icon, as the window shows it. (Every
// row fits the tablet-sized window, so there no row is laid out afresh while it is pictured.)
#include "app/ReelcastApplication.h"
#include "fixtures/SampleHelper.h"
#include "foundation/ClassyTable.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "screens/ListViewController.h"
#include "screens/MovieListViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/Contrast.h"
#include "support/MainRoad.h"
#include "support/PictureCheck.h"
#include "support/ReturningUser.h"
#include "support/ScreenshotWriter.h"
#include "support/UserDriver.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
constexpr int ScreenTimeoutMs = 30000;
const char *const GuestPassword = "guest";

QStringList savedNames()
{
    return {ReturningUser::ComputerName, QStringLiteral("Guest"), QStringLiteral("V6"), QStringLiteral("Bad1")};
}

QString picturePath(const QString &name)
{
    return QDir(ScreenshotWriter::folder()).filePath(QStringLiteral("ComputersListReturns-%1.png").arg(name));
}

// What keeps a row from showing its title and its icon in the window, empty when nothing does.
QString rowFaults(TableViewCell *cell)
{
    const QImage shown = PictureCheck::shown(cell);
    const QString title = cell->textLabel()->text();
    if (shown.isNull())
        return QStringLiteral("\"%1\": the window shows nothing of it").arg(title);
    QStringList faults;
    const double text = Contrast::ofLabel(shown, cell, cell->textLabel());
    if (text < 3)
        faults << QStringLiteral("its title stands out by %1").arg(text, 0, 'f', 2);
    ImageView *icon = cell->imageView();
    if (icon->isVisible() && !icon->image().isNull()) {
        const QRect area(icon->mapTo(cell, QPoint(0, 0)), icon->size());
        const double drawing = Contrast::ofDrawing(shown, area, std::max(0, area.left() - 3));
        if (drawing < 1.5)
            faults << QStringLiteral("its icon stands out by %1").arg(drawing, 0, 'f', 2);
    }
    return faults.isEmpty() ? QString() : QStringLiteral("\"%1\": %2").arg(title, faults.join(QStringLiteral(", ")));
}
} // namespace

class TestComputersListReturns : public QObject
{
    Q_OBJECT
public:
    enum class Way { Escape, AltLeft, BarsLeftItem };
    Q_ENUM(Way)

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyRowIsDrawnAfterComingBack_data();
    void everyRowIsDrawnAfterComingBack();

private:
    QWidget *window() const { return application_->window(); }
    ListViewController &computers() const { return ListViewController::sharedInstance(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void open(const QString &computer);
    void goBack(Way way, const QString &computer);
    // What keeps the rows of the computers list shown whole now from showing; their titles in seen.
    QString shownRowFaults(QStringList *seen) const;
    // The same for every row of the list, scrolled through.
    QString listFaults();

    std::unique_ptr<ReturningUser> user_;
    QTemporaryDir guestFolder_;
    std::unique_ptr<SampleHelper> guest_;
    std::unique_ptr<SampleHelper> v6_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestComputersListReturns::initTestCase()
{
    ReturningUser::Hands hands;
    hands.click = [](QWidget *widget) { return UserDriver::click(widget); };
    hands.typeLine = [](const QString &text) {
        UserDriver::type(text, true);
        return true;
    };
    user_ = std::make_unique<ReturningUser>(hands);
    user_->prepare();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(guestFolder_.isValid());
    SampleHelper::Options options;
    options.rootFolder = guestFolder_.path();
    options.jobsFolder = guestFolder_.filePath(QStringLiteral("jobs"));
    options.password = QLatin1String(GuestPassword);
    guest_ = std::make_unique<SampleHelper>(options);
    QVERIFY(guest_->start());
    v6_ = std::make_unique<SampleHelper>(options);
    QVERIFY(v6_->start(QStringLiteral("::1")));
    MainRoad::saveHelperByAddress(QStringLiteral("127.0.0.1:%1").arg(guest_->port()), QStringLiteral("Guest"));
    MainRoad::saveHelperByAddress(QStringLiteral("[::1]:%1").arg(v6_->port()), QStringLiteral("V6"));
    // Nothing listens on the first port.
    MainRoad::saveHelperByAddress(QStringLiteral("127.0.0.1:1"), QStringLiteral("Bad1"));
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(window());
    QVERIFY(QTest::qWaitForWindowActive(window()));
    for (const QString &name : savedNames())
        QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(name), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

void TestComputersListReturns::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    v6_.reset();
    guest_.reset();
    user_.reset();
}

void TestComputersListReturns::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window();
    QTest::keyClick(target, key, modifiers);
}

void TestComputersListReturns::open(const QString &computer)
{
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(computer)), ScreenTimeoutMs);
    QVERIFY(UserDriver::click(UserDriver::cell(computer)));
    MovieListViewController &list = MovieListViewController::sharedInstance();
    QSNavigationController *main = HubController::sharedInstance().mainNavController();
    // The list shows, and the helper has answered what was asked of it.
    const auto settled = [&list, main] {
        const std::shared_ptr<Remote> remote = CentralAccessFactory::sharedFactory().currentRemote();
        return list.isAppeared() && !main->isTransitioning() && UserDriver::onTop(UserDriver::button(QStringLiteral("Add a movie")))
               && remote && remote->operations().isEmpty();
    };
    // A helper asks for its password the first time, once for each request it refused.
    for (int asked = 0; asked < 3; ++asked) {
        QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::passwordField() || settled(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
        TextField *field = MainRoad::passwordField();
        if (!field)
            break;
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == static_cast<QWidget *>(field->lineEdit()), ScreenTimeoutMs);
        UserDriver::type(computer == ReturningUser::ComputerName ? ReturningUser::Password : QString::fromLatin1(GuestPassword), true);
        QTRY_VERIFY_WITH_TIMEOUT(!MainRoad::passwordField(), ScreenTimeoutMs);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(!MainRoad::passwordField() && settled(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
}

void TestComputersListReturns::goBack(Way way, const QString &computer)
{
    HubController &hub = HubController::sharedInstance();
    switch (way) {
    case Way::Escape:
        press(Qt::Key_Escape);
        break;
    case Way::AltLeft:
        press(Qt::Key_Left, Qt::AltModifier);
        break;
    case Way::BarsLeftItem: {
        const auto menu = [&hub] { return qobject_cast<BarItemButton *>(hub.mainNavController()->navigationBar()->leftWidget()); };
        QTRY_VERIFY_WITH_TIMEOUT(menu() && UserDriver::onTop(menu()), ScreenTimeoutMs);
        QVERIFY(UserDriver::click(menu()));
        QTRY_COMPARE_WITH_TIMEOUT(hub.drawerController()->openSide(), DrawerController::Side::Left, ScreenTimeoutMs);
        QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(computer)), qPrintable(UserDriver::shownTexts()),
                                  ScreenTimeoutMs);
        QVERIFY(UserDriver::click(UserDriver::cell(computer)));
        break;
    }
    }
    QSNavigationController *main = hub.mainNavController();
    QTRY_VERIFY_WITH_TIMEOUT(computers().isAppeared() && !main->isTransitioning() && main->viewControllers().size() == 1,
                             ScreenTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(hub.drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
}

QString TestComputersListReturns::shownRowFaults(QStringList *seen) const
{
    QStringList faults;
    TableView *table = computers().table();
    // Painted now, so that no picture of what was there before stands in for a row.
    table->viewport()->repaint();
    for (TableViewCell *cell : table->visibleCells()) {
        if (!cell->isVisible() || !table->viewport()->rect().contains(cell->geometry()))
            continue;
        seen->append(cell->textLabel()->text());
        if (const QString fault = rowFaults(cell); !fault.isEmpty())
            faults << fault;
    }
    return faults.join(QStringLiteral("; "));
}

QString TestComputersListReturns::listFaults()
{
    // The list scrolled through, a screenful at a time, each waited on until it is painted.
    TableView *table = computers().table();
    const int last = table->verticalScrollBar()->maximum();
    const int step = std::max(1, table->viewport()->height() / 2);
    QStringList faults;
    QStringList seen;
    for (int offset = 0;; offset = std::min(last, offset + step)) {
        table->setContentOffset(offset);
        QString shown;
        QStringList here;
        if (!QTest::qWaitFor([&] {
                here.clear();
                return (shown = shownRowFaults(&here)).isEmpty();
            }, 5000))
            faults << shown;
        seen << here;
        if (offset == last)
            break;
    }
    // Back at the top, as the list was.
    table->setContentOffset(0);
    QStringList top;
    QString atTop;
    if (!QTest::qWaitFor([&] {
            top.clear();
            return (atTop = shownRowFaults(&top)).isEmpty();
        }, 5000))
        faults << atTop;
    for (const QString &name : savedNames()) {
        if (!seen.contains(name))
            faults << QStringLiteral("\"%1\" is never shown whole").arg(name);
    }
    return faults.join(QStringLiteral("; "));
}

void TestComputersListReturns::everyRowIsDrawnAfterComingBack_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QSize>("size");
    for (const Way way : {Way::Escape, Way::AltLeft, Way::BarsLeftItem}) {
        const char *name = way == Way::Escape ? "Escape" : way == Way::AltLeft ? "Alt+Left" : "the bar's left item";
        QTest::newRow(qPrintable(QStringLiteral("%1, phone").arg(QLatin1String(name)))) << way << ScreenshotWriter::Phone;
        QTest::newRow(qPrintable(QStringLiteral("%1, tablet").arg(QLatin1String(name)))) << way << ScreenshotWriter::Tablet;
    }
}

void TestComputersListReturns::everyRowIsDrawnAfterComingBack()
{
    QFETCH(Way, way);
    QFETCH(QSize, size);
    const QString wayName = way == Way::Escape    ? QStringLiteral("escape")
                            : way == Way::AltLeft ? QStringLiteral("alt-left")
                                                  : QStringLiteral("menu");
    const QString sizeName = size == ScreenshotWriter::Phone ? QStringLiteral("phone") : QStringLiteral("tablet");
    window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, ScreenTimeoutMs);
    ReturningUser::backToTheComputers(ScreenTimeoutMs);
    QString faults = listFaults();
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    for (int round = 0; round < 4; ++round) {
        for (const QString &computer : savedNames()) {
            open(computer);
            if (QTest::currentTestFailed())
                return;
            // While the computer's movies show (the computers under them hidden), the window is
            // made larger, as a person does, and a picture of it is taken, as the player's bar and
            // the advert strip take of themselves; then it goes back to its size.
            const QSize larger = size + QSize(200, 300);
            window()->resize(larger);
            QTRY_COMPARE_WITH_TIMEOUT(window()->size(), larger, ScreenTimeoutMs);
            QVERIFY(window()->grab().save(picturePath(QStringLiteral("%1-larger-%2").arg(computer, sizeName))));
            window()->resize(size);
            QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, ScreenTimeoutMs);
            goBack(way, computer);
            if (QTest::currentTestFailed())
                return;
            faults = listFaults();
            // What the window shows, for a person to look at.
            QVERIFY(PictureCheck::shown(window()).save(picturePath(QStringLiteral("back-%1-%2").arg(wayName, sizeName))));
            QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("round %1, back from %2: %3").arg(round + 1).arg(computer, faults)));
        }
    }
}

QTEST_MAIN(TestComputersListReturns)
#include "tst_ComputersListReturns.moc"
