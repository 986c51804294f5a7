// The set-up screen of the real application's first start, started in this process as the program
// starts it, while the person changes the window's size under it: shown in a tablet-sized window
// and then narrowed to a phone's 375 x 667, and widened again, it is laid out for the size it has
// (the choices' plate, the texts and the e-mail panel within the panel); it still goes from the
// keyboard (Return on a choice, Escape back and out).
#include "app/ReelcastApplication.h"
#include "foundation/ClassyTable.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "screens/SetupInstructionsVC.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"
#include "support/WholeOnScreen.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace {
constexpr int ScreenTimeoutMs = 30000;
const QString Yes = QStringLiteral("Yes, Send me details");
const QString Skip = QStringLiteral("No thanks, skip this");
const QString TabletTitle = QStringLiteral("Setting up Reelcast");

QRect inWindow(QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

QString describe(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Every shown label and button of the panel whole and within it, as a person sees them.
QStringList faultsWithin(QWidget *panel, const QString &name)
{
    QStringList faults;
    const QRect bounds = inWindow(panel) & panel->window()->rect();
    for (QWidget *widget : panel->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->visibleRegion().isEmpty()
            || (!qobject_cast<Label *>(widget) && !qobject_cast<Button *>(widget) && !qobject_cast<ClassyTable *>(widget)))
            continue;
        if (!bounds.contains(inWindow(widget)))
            faults << QStringLiteral("%1 %2 runs past the %3 %4").arg(UserDriver::describe(widget), describe(inWindow(widget)), name, describe(bounds));
        auto *label = qobject_cast<Label *>(widget);
        if (label && !label->text().isEmpty() && !qobject_cast<Button *>(label->parentWidget())) {
            const QString fault = WholeOnScreen::labelFaults(label, label->text());
            if (!fault.isEmpty())
                faults << fault;
        }
    }
    return faults;
}
} // namespace

class TestSetupWindowSizes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void laidOutForTheWindowItHas();

private:
    SetupInstructionsVC &setup() const { return SetupInstructionsVC::sharedInstance(); }
    bool setupShown() const { return qobject_cast<SetupInstructionsVC *>(HubController::sharedInstance().drawerController()->presentedScreen()); }
    void resize(const QSize &size);
    void checkOffer(const QString &when);
    void save(const QString &name);

    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestSetupWindowSizes::initTestCase()
{
    root_ = std::make_unique<TempDataRoot>();
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(application_->window());
    application_->window()->resize(ScreenshotWriter::Tablet);
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
}

void TestSetupWindowSizes::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    root_.reset();
}

void TestSetupWindowSizes::resize(const QSize &size)
{
    application_->window()->resize(size);
    QTRY_COMPARE(application_->window()->size(), size);
    QCoreApplication::processEvents();
}

void TestSetupWindowSizes::save(const QString &name)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QVERIFY(application_->window()->grab().save(QDir(ScreenshotWriter::folder()).filePath(name + QStringLiteral(".png"))));
}

// The offer as the window's size class has it: the two choices as one plate within the panel and
// centred on it, at most 320 wide; the tablet's own title only on a tablet-sized window; every text
// whole.
void TestSetupWindowSizes::checkOffer(const QString &when)
{
    const bool tablet = application_->window()->width() >= 768;
    TableViewCell *yes = UserDriver::cell(Yes);
    QVERIFY2(yes && UserDriver::onTop(yes), qPrintable(when + QStringLiteral(": ") + UserDriver::shownTexts()));
    ClassyTable *plate = setup().table();
    const QRect shown = inWindow(plate);
    const QRect panel = inWindow(setup().offerView()) & inWindow(setup().view());
    QVERIFY2(panel.contains(shown), qPrintable(QStringLiteral("%1: the choices' plate %2 runs past the panel %3")
                                                   .arg(when, describe(shown), describe(panel))));
    QVERIFY2(shown.width() <= 320, qPrintable(when));
    const int middle = inWindow(setup().offerView()).center().x();
    QVERIFY2(qAbs(shown.center().x() - middle) <= 1,
             qPrintable(QStringLiteral("%1: the plate %2 is not centred on the panel's middle %3").arg(when, describe(shown)).arg(middle)));
    QCOMPARE(inWindow(yes).right(), shown.right());
    const QStringList faults = faultsWithin(setup().view(), QStringLiteral("panel"));
    QVERIFY2(faults.isEmpty(), qPrintable(when + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
    QCOMPARE(UserDriver::label(TabletTitle) != nullptr, tablet);
}

void TestSetupWindowSizes::laidOutForTheWindowItHas()
{
    // A new user's first start in a tablet-sized window: the offer in the tablet's layout.
    QTRY_VERIFY2_WITH_TIMEOUT(setupShown() && UserDriver::cell(Skip) && UserDriver::onTop(UserDriver::cell(Skip)),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    checkOffer(QStringLiteral("opened in a tablet-sized window"));
    if (QTest::currentTestFailed())
        return;
    save(QStringLiteral("SetupWindowSizes-opened-tablet"));

    // Narrowed to a phone's size: the phone's layout, nothing past the panel.
    resize(ScreenshotWriter::Phone);
    save(QStringLiteral("SetupWindowSizes-narrowed-phone"));
    checkOffer(QStringLiteral("narrowed to 375x667"));
    if (QTest::currentTestFailed())
        return;

    // From the keyboard there: the choices have the keys; Return on the first opens the e-mail
    // panel, whose field, check box and buttons stay within it; Escape goes back to the offer.
    QTRY_VERIFY(setup().table()->hasFocus());
    UserDriver::key(Qt::Key_Down);
    UserDriver::key(Qt::Key_Return);
    QTRY_VERIFY(setup().emailView() && setup().emailView()->isVisible() && !setup().offerView()->isVisible());
    QTRY_VERIFY(setup().emailField()->lineEdit()->hasFocus());
    const QStringList faults = faultsWithin(setup().emailView(), QStringLiteral("e-mail panel"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    QVERIFY(inWindow(setup().view()).contains(inWindow(setup().sendButton())));
    save(QStringLiteral("SetupWindowSizes-email-phone"));
    UserDriver::key(Qt::Key_Escape);
    QTRY_VERIFY(setup().offerView()->isVisible() && !setup().emailView()->isVisible());

    // Widened again: the tablet's layout comes back.
    resize(ScreenshotWriter::Tablet);
    checkOffer(QStringLiteral("widened to 1024x768"));
    if (QTest::currentTestFailed())
        return;
    save(QStringLiteral("SetupWindowSizes-widened-tablet"));

    // Escape on the offer leaves as skipping does.
    QTRY_VERIFY(QApplication::focusWidget() && setup().view()->isAncestorOf(QApplication::focusWidget()));
    UserDriver::key(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!setupShown(), ScreenTimeoutMs);
    QVERIFY(SetupInstructionsVC::haveSeenSetupPage());
}

QTEST_MAIN(TestSetupWindowSizes)
#include "tst_SetupWindowSizes.moc"
