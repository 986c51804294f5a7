// The real application, started in this process as the program starts it, with the sample helper
// saved by address (behind a password) and five movies on it, driven from the keyboard in phone-
// and tablet-sized windows: the arrows put the keyboard on a movie, the menu key opens its actions,
// and Escape closes them, or "Rename" (to a name listed last or first) or "Delete movie" is chosen
// with the arrows and Return. The keyboard stays on the movie, the renamed one wherever its new name
// lists it; a deleted one hands it to the movie that takes its place. Home, End and the page keys
// move the keyboard along the list.
#include "app/ReelcastApplication.h"
#include "fixtures/SampleHelper.h"
#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "foundation/NSUserDefaultsQS.h"
#include "platform/Paths.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "screens/MovieActionsViewController.h"
#include "screens/MovieListViewController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/MainRoad.h"
#include "support/PictureCheck.h"
#include "support/ReturningUser.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
constexpr int ScreenTimeoutMs = 30000;
const QString Computer = QStringLiteral("Harbour");
const QString Password = QStringLiteral("quay");
const QStringList Movies{QStringLiteral("Bravo"), QStringLiteral("Charlie"), QStringLiteral("Delta"), QStringLiteral("Echo"),
                         QStringLiteral("Foxtrot")};

QWidget *focus()
{
    return QApplication::focusWidget();
}
} // namespace

class TestMovieActionsKeepTheRow : public QObject
{
    Q_OBJECT
public:
    enum class Action { Close, Rename, Delete };
    Q_ENUM(Action)

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void keyboardStaysOnTheMovie_data();
    void keyboardStaysOnTheMovie();
    void homeEndAndPagesMoveTheKeyboardsRow_data();
    void homeEndAndPagesMoveTheKeyboardsRow();

private:
    QWidget *window() const { return application_->window(); }
    MovieListViewController &movieList() const { return MovieListViewController::sharedInstance(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The title of the movie row the list's keyboard is on; empty when none.
    QString keyboardsRow() const;
    // Down (Up from the last row) until the keyboard is on the row titled so.
    bool arrowTo(TableView *table, const QString &row);
    // The helper's movies as its list gives them, by name.
    QStringList helperNames() const;
    // The helper lists the five movies under their own names again.
    void listMovies();
    // The computer opened in a window of that size, the keyboard in its movie list.
    void openTheMovieList(const QSize &size);
    // Down in the actions until the keyboard is on the row titled so, then Return.
    void chooseAction(const QString &row);

    std::unique_ptr<TempDataRoot> root_;
    QTemporaryDir helperFolder_;
    std::unique_ptr<SampleHelper> helper_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestMovieActionsKeepTheRow::initTestCase()
{
    root_ = std::make_unique<TempDataRoot>();
    QVERIFY(QDir().mkpath(Paths::documentsDir()));
    QVERIFY(helperFolder_.isValid());
    SampleHelper::Options options;
    options.rootFolder = helperFolder_.path();
    options.jobsFolder = helperFolder_.filePath(QStringLiteral("jobs"));
    options.password = Password;
    helper_ = std::make_unique<SampleHelper>(options);
    QVERIFY(helper_->start());
    MainRoad::saveHelperByAddress(QStringLiteral("127.0.0.1:%1").arg(helper_->port()), Computer);
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(window());
    QVERIFY(QTest::qWaitForWindowActive(window()));
}

void TestMovieActionsKeepTheRow::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    helper_.reset();
    root_.reset();
}

void TestMovieActionsKeepTheRow::init()
{
    ReturningUser::backToTheComputers(ScreenTimeoutMs);
    listMovies();
}

void TestMovieActionsKeepTheRow::listMovies()
{
    QStringList listed;
    for (const QJsonValue &entry : helper_->movieEntries())
        listed << entry.toObject().value(QStringLiteral("params")).toObject().value(QStringLiteral("serverid")).toString();
    for (const QString &name : Movies) {
        const QString id = QStringLiteral("job-") + name;
        if (listed.contains(id)) {
            QString error;
            QVERIFY2(helper_->modifyMovieEntry(id, QJsonObject{{QStringLiteral("name"), name}}, &error), qPrintable(error));
            continue;
        }
        helper_->addMovieEntry(QJsonObject{{QStringLiteral("name"), name},
                                           {QStringLiteral("status"), QStringLiteral("complete")},
                                           {QStringLiteral("params"), QJsonObject{{QStringLiteral("name"), name},
                                                                                  {QStringLiteral("serverid"), id}}}});
    }
    QCOMPARE(helperNames(), Movies);
}

void TestMovieActionsKeepTheRow::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = focus() ? focus() : window();
    QTest::keyClick(target, key, modifiers);
}

QString TestMovieActionsKeepTheRow::keyboardsRow() const
{
    TableView *table = movieList().table();
    const auto row = movieList().table()->cellControllerAtIndexPath(table->indexPathForSelectedRow());
    return row ? row->title() : QString();
}

bool TestMovieActionsKeepTheRow::arrowTo(TableView *table, const QString &row)
{
    Qt::Key step = Qt::Key_Down;
    for (int i = 0; i < 40; ++i) {
        if (keyboardsRow() == row)
            return true;
        const IndexPath before = table->indexPathForSelectedRow();
        press(step);
        if (table->indexPathForSelectedRow() == before)
            step = step == Qt::Key_Down ? Qt::Key_Up : Qt::Key_Down;
    }
    return false;
}

QStringList TestMovieActionsKeepTheRow::helperNames() const
{
    QStringList names;
    for (const QJsonValue &entry : helper_->movieEntries())
        names << entry.toObject().value(QStringLiteral("params")).toObject().value(QStringLiteral("name")).toString();
    names.sort();
    return names;
}

void TestMovieActionsKeepTheRow::chooseAction(const QString &row)
{
    MovieActionsViewController &actions = MovieActionsViewController::sharedInstance();
    TableView *table = actions.table();
    for (int i = 0; i < 20; ++i) {
        const auto shown = actions.table()->cellControllerAtIndexPath(table->indexPathForSelectedRow());
        if (shown && shown->title() == row)
            break;
        press(Qt::Key_Down);
    }
    press(Qt::Key_Return);
}

void TestMovieActionsKeepTheRow::openTheMovieList(const QSize &size)
{
    window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, ScreenTimeoutMs);

    // The computer opened from its row, the keyboard moved into the movie list.
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(Computer)), ScreenTimeoutMs);
    QVERIFY(UserDriver::click(UserDriver::cell(Computer)));
    const auto listed = [this] {
        return movieList().isAppeared() && UserDriver::onTop(UserDriver::cell(QStringLiteral("Charlie")))
               && !UserDriver::cell(QStringLiteral("Alpha")) && !UserDriver::cell(QStringLiteral("Zulu"));
    };
    // The helper asks for its password the first time.
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::passwordField() || listed(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    if (TextField *field = MainRoad::passwordField()) {
        QTRY_COMPARE_WITH_TIMEOUT(focus(), static_cast<QWidget *>(field->lineEdit()), ScreenTimeoutMs);
        UserDriver::type(Password, true);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(!MainRoad::passwordField() && listed(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    for (int i = 0; i < 12 && focus() != movieList().table(); ++i)
        press(Qt::Key_Tab);
    QCOMPARE(focus(), static_cast<QWidget *>(movieList().table()));
}

void TestMovieActionsKeepTheRow::keyboardStaysOnTheMovie_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QSize>("size");
    const QList<std::tuple<const char *, Action, QString, QString>> cases{
        {"actions closed", Action::Close, QString(), QStringLiteral("Charlie")},
        {"renamed to the end", Action::Rename, QStringLiteral("Zulu"), QStringLiteral("Zulu")},
        {"renamed to the start", Action::Rename, QStringLiteral("Alpha"), QStringLiteral("Alpha")},
        {"deleted", Action::Delete, QString(), QStringLiteral("Delta")}};
    for (const auto &[name, action, newName, kept] : cases) {
        QTest::newRow(qPrintable(QStringLiteral("%1, phone").arg(QLatin1String(name))))
            << action << newName << kept << ScreenshotWriter::Phone;
        QTest::newRow(qPrintable(QStringLiteral("%1, tablet").arg(QLatin1String(name))))
            << action << newName << kept << ScreenshotWriter::Tablet;
    }
}

void TestMovieActionsKeepTheRow::keyboardStaysOnTheMovie()
{
    QFETCH(Action, action);
    QFETCH(QString, newName);
    QFETCH(QString, kept);
    QFETCH(QSize, size);
    openTheMovieList(size);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(arrowTo(movieList().table(), QStringLiteral("Charlie")), qPrintable(keyboardsRow()));

    // Its actions by the menu key; the action by the arrows and Return.
    press(Qt::Key_Menu);
    MovieActionsViewController &actions = MovieActionsViewController::sharedInstance();
    QTRY_VERIFY_WITH_TIMEOUT(actions.isAppeared() && focus() == actions.table(), ScreenTimeoutMs);
    if (action == Action::Close) {
        // Escape closes them; the keyboard is back in the list, on the movie.
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!actions.isAppeared(), ScreenTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(focus(), static_cast<QWidget *>(movieList().table()), ScreenTimeoutMs);
        press(Qt::Key_Down);
        press(Qt::Key_Up);
    } else {
        chooseAction(action == Action::Rename ? QStringLiteral("Rename") : QStringLiteral("Delete movie"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(AlertView::visibleAlerts().size(), action == Action::Close ? 0 : 1, ScreenTimeoutMs);
    if (action == Action::Rename) {
        AlertView *alert = AlertView::visibleAlerts().constFirst();
        QTRY_COMPARE_WITH_TIMEOUT(focus(), static_cast<QWidget *>(alert->textFieldAtIndex(0)), ScreenTimeoutMs);
        QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        UserDriver::type(newName, true);
    } else if (action == Action::Delete) {
        QCOMPARE(AlertView::visibleAlerts().constFirst()->title(), QStringLiteral("Delete movie"));
        // Return answers "Delete".
        press(Qt::Key_Return);
    }
    QTRY_COMPARE_WITH_TIMEOUT(AlertView::visibleAlerts().size(), 0, ScreenTimeoutMs);
    QStringList expected = Movies;
    if (action != Action::Close)
        expected.removeOne(QStringLiteral("Charlie"));
    if (action == Action::Rename)
        expected << newName;
    expected.sort();
    QTRY_COMPARE_WITH_TIMEOUT(helperNames(), expected, ScreenTimeoutMs);
    // The list shows what the helper lists now, and the keyboard is still on the movie.
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(kept) && (action != Action::Rename || !UserDriver::cell(QStringLiteral("Charlie"))),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(keyboardsRow(), kept, ScreenTimeoutMs);
    TableViewCell *cell = movieList().table()->cellForRowAtIndexPath(movieList().table()->indexPathForSelectedRow());
    QVERIFY(cell && cell->isSelected());
    QVERIFY(UserDriver::onTop(cell));
    // What the window shows, for a person to look at.
    const QString name =
        QString::fromLatin1(QTest::currentDataTag()).replace(QStringLiteral(", "), QStringLiteral("-")).replace(QLatin1Char(' '), QLatin1Char('-'));
    window()->repaint();
    QVERIFY(PictureCheck::shown(window()).save(
        QDir(ScreenshotWriter::folder()).filePath(QStringLiteral("MovieActionsKeepTheRow-%1.png").arg(name))));
}

// Home and End put the keyboard on the first and the last movie, the page keys a screenful on,
// here as far as the list goes.
void TestMovieActionsKeepTheRow::homeEndAndPagesMoveTheKeyboardsRow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

void TestMovieActionsKeepTheRow::homeEndAndPagesMoveTheKeyboardsRow()
{
    QFETCH(QSize, size);
    openTheMovieList(size);
    if (QTest::currentTestFailed())
        return;
    const QList<std::pair<Qt::Key, QString>> steps{{Qt::Key_End, Movies.constLast()},
                                                   {Qt::Key_Home, Movies.constFirst()},
                                                   {Qt::Key_PageDown, Movies.constLast()},
                                                   {Qt::Key_PageUp, Movies.constFirst()}};
    for (const auto &[key, row] : steps) {
        press(key);
        QCOMPARE(keyboardsRow(), row);
        TableViewCell *cell = movieList().table()->cellForRowAtIndexPath(movieList().table()->indexPathForSelectedRow());
        QVERIFY(cell && cell->isSelected());
        QVERIFY(UserDriver::onTop(cell));
    }
}

QTEST_MAIN(TestMovieActionsKeepTheRow)
#include "tst_MovieActionsKeepTheRow.moc"
