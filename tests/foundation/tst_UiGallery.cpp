/*
 * Each test builds a fresh window of controls with makeWindow, shows one overlay over it and hands
 * the overlay to save. save checks that the overlay's texts are shown on it, uncovered and inside
 * the window, and that the window's picture differs from the bare snapshot where they lie; only
 * then does it write the PNG. makeWindow takes the device idiom from the window size, so the 1024
 * by 768 popover window and the 375 by 667 ones each get the idiom for their size. cleanup deletes
 * the window, flushes deferred deletes and resets the device profile before the next test.
 */
#include "foundation/ProgressHUDQS.h"
#include "foundation/QSBlockActionSheet.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSImageProgress.h"
#include "foundation/UIButtonQS.h"
#include "foundation/WidgetAlertPresenter.h"
#include "platform/ui/ActionSheetView.h"
#include "platform/ui/AlertView.h"
#include "platform/DeviceProfile.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/InAppBanner.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "support/UserDriver.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

// Renders the alert, the sheets, the HUD, the toast and the banner over a small screen of controls
// and writes each as a PNG in "ui-gallery" beside the test, for a person to look at.
class TestUiGallery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void alert();
    void sheet();
    void popoverSheet();
    void hud();
    void toast();
    void banner();

private:
    void makeWindow(const QSize &size);
    void save(const QString &name, QWidget *control, const QStringList &texts);
    // Replaced in each test by makeWindow and deleted in cleanup.
    Window *window_ = nullptr;
    QImage bare_; // the window before anything is shown over it
    Screen *screen_ = nullptr;
    // Output folder, made once in initTestCase.
    QString folder_;
};

void TestUiGallery::initTestCase()
{
    Animations::setEnabled(false);
    folder_ = QCoreApplication::applicationDirPath() + "/ui-gallery";
    // mkpath also succeeds when the folder already exists, so reruns write over earlier pictures.
    QVERIFY(QDir().mkpath(folder_));
}

void TestUiGallery::makeWindow(const QSize &size)
{
    // The idiom is set from the window size alone, before any control is made.
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::idiomForSize(size));
    window_ = new Window;
    window_->resize(size);
    screen_ = new Screen(window_);
    screen_->setTitle("Settings");
    // All controls go into the screen's view in one column: the navigation bar, a padded body,
    // then the toolbar.
    QWidget *root = screen_->view();
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new NavigationBar(root);
    bar->setItems({screen_->navigationItem()});
    screen_->navigationItem()->setRightBarButtonItem(screen_->editButtonItem());
    column->addWidget(bar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(12);
    auto *row = new QHBoxLayout;
    auto *label = new Label("Play automatically");
    row->addWidget(label, 1);
    auto *toggle = new Switch;
    toggle->setOn(true);
    row->addWidget(toggle);
    body->addLayout(row);
    auto *field = new TextField;
    field->setBorderStyle(TextField::BorderStyle::RoundedRect);
    field->setPlaceholder("Helper address");
    body->addWidget(field);
    auto *button = new Button("Connect");
    button->setFixedHeight(44);
    UIButtonQS::styleWithColor(button, View::defaultTintColor());
    body->addWidget(button);
    auto *progress = new QSImageProgress;
    progress->setBackgroundImage(Image::named("tableHeader.png").stretchable(2, 0));
    progress->setProgressImage(Image::named("tableRowBackground.png").stretchable(30, 0));
    progress->setFixedHeight(12);
    body->addWidget(progress);
    progress->setProgress(0.6);
    // The stretch keeps the body's controls at the top, and the body's stretch factor of 1 pushes
    // the toolbar to the bottom.
    body->addStretch(1);
    column->addLayout(body, 1);
    auto *toolbar = new Toolbar(root);
    toolbar->setItems({new BarButtonItem("Copies", BarButtonItem::Style::Plain, nullptr, {}, toolbar),
                       BarButtonItem::flexibleSpace(toolbar),
                       new BarButtonItem("Done", BarButtonItem::Style::Done, nullptr, {}, toolbar)});
    column->addWidget(toolbar);
    window_->setRootScreen(screen_);
    window_->makeKeyAndVisible();
    // Events are processed so the window is laid out and painted before bare_ is grabbed as the
    // baseline that save compares against.
    QCoreApplication::processEvents();
    bare_ = window_->grab().toImage();
}

void TestUiGallery::cleanup()
{
    // Deleting the window also deletes its child widgets. Pending and deferred-delete events are
    // then flushed before the profile is reset.
    delete window_;
    window_ = nullptr;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DeviceProfile::resetForTesting();
}

// The control is shown over the window: its texts are shown on it and nothing covers them, they lie
// inside the window, and the window's picture has changed where they lie.
void TestUiGallery::save(const QString &name, QWidget *control, const QStringList &texts)
{
    // Pending events run first, so the control is shown and laid out before it is looked up.
    QCoreApplication::processEvents();
    QVERIFY2(control && control->isVisible(), qPrintable(name + " is not shown"));
    QRect area;
    for (const QString &text : texts) {
        QWidget *shown = UserDriver::text(text);
        QVERIFY2(shown, qPrintable(text + " is not shown; shown: " + UserDriver::shownTexts()));
        QVERIFY2(control == shown || control->isAncestorOf(shown), qPrintable(text + " is not on the " + name));
        // Nothing from outside the control lies over the text.
        QWidget *window = shown->window();
        // childAt at the text's centre, in window coordinates, gives the topmost widget there. It
        // must be the control or one of its descendants.
        const QWidget *top = window->childAt(shown->mapTo(window, shown->rect().center()));
        QVERIFY2(top && (top == control || control->isAncestorOf(top)),
                 qPrintable(text + " is covered by " + UserDriver::describe(top)));
        // area collects each text's rectangle in window_ coordinates, computed through global
        // positions.
        area |= QRect(shown->mapToGlobal(QPoint(0, 0)) - window_->mapToGlobal(QPoint(0, 0)), shown->size());
    }
    QVERIFY2(window_->rect().contains(area), qPrintable(name + " reaches outside the window"));
    const QImage image = window_->grab().toImage();
    // The grab must match the baseline's size, so that pixel coordinates in area mean the same
    // point in both images.
    QCOMPARE(image.size(), bare_.size());
    int sampled = 0;
    int changed = 0;
    // Every second pixel is sampled in each direction. For an area of 100 by 20 that is 50 by 10 =
    // 500 points, and more than 250 of them must differ from bare_.
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            ++sampled;
            changed += image.pixel(x, y) != bare_.pixel(x, y);
        }
    }
    QVERIFY2(changed * 2 > sampled, qPrintable(QStringLiteral("%1 changed %2 of %3 points where its texts lie")
                                                   .arg(name).arg(changed).arg(sampled)));
    // The file is named after the overlay and overwrites any earlier one.
    const QString path = folder_ + "/" + name + ".png";
    QVERIFY(image.save(path));
    qInfo("wrote %s", qPrintable(path));
}

void TestUiGallery::alert()
{
    makeWindow(QSize(375, 667));
    WidgetAlertPresenter presenter;
    // The third argument is the cancel title. Delete is then added as a second button with an
    // empty action.
    auto alert = QSBlockAlertView::alertWithTitle("Delete the copy?",
                                                  "The copy of \"Night of the Comet\" on this device goes. "
                                                  "The film stays on the helper.",
                                                  "Cancel");
    alert->addButtonWithTitle("Delete", [] {});
    alert->show();
    // The message is checked as one text, the two sentences joined just as the string literals
    // above are.
    save("alert", UserDriver::alert("Delete the copy?"),
         {"Delete the copy?", "Cancel", "Delete",
          "The copy of \"Night of the Comet\" on this device goes. The film stays on the helper."});
}

void TestUiGallery::sheet()
{
    makeWindow(QSize(375, 667));
    WidgetAlertPresenter presenter;
    auto sheet = QSBlockActionSheet::sheetWithTitle("Night of the Comet", "Cancel", "Delete copy");
    sheet->addButtonWithTitle("Play", [] {});
    sheet->addButtonWithTitle("Play from start", [] {});
    sheet->addButtonWithTitle("Copy to this device", [] {});
    sheet->showInView(window_);
    // The sheet is found through the list of visible sheets, taking the first.
    save("sheet", ActionSheetView::visibleSheets().value(0),
         {"Night of the Comet", "Play", "Play from start", "Copy to this device", "Delete copy", "Cancel"});
}

void TestUiGallery::popoverSheet()
{
    makeWindow(QSize(1024, 768));
    WidgetAlertPresenter presenter;
    // The destructive title is empty, and the checked texts leave out Cancel: only the title and
    // the two buttons are checked.
    auto sheet = QSBlockActionSheet::sheetWithTitle("Share", "Cancel", "");
    sheet->addButtonWithTitle("Mail link", [] {});
    sheet->addButtonWithTitle("Copy link", [] {});
    // Shown from a rect near the top right of the 1024-wide window. Its right edge, 940 + 80 =
    // 1020, stays inside.
    sheet->showFromRect(QRect(940, 0, 80, 44), window_, true);
    save("sheet-popover", ActionSheetView::visibleSheets().value(0), {"Share", "Mail link", "Copy link"});
}

void TestUiGallery::hud()
{
    makeWindow(QSize(375, 667));
    ProgressHUD *hud = ProgressHUD::showHUDAddedTo(window_, false);
    hud->setLabelText("Connecting");
    hud->setDetailsLabelText("Looking for the helper on this network");
    hud->setCancelBlock("Cancel", [] {});
    // The HUD itself is the control, so its label, details and cancel button must all lie within
    // it.
    save("hud", hud, {"Connecting", "Looking for the helper on this network", "Cancel"});
}

void TestUiGallery::toast()
{
    makeWindow(QSize(375, 667));
    // The toast is shown in the screen's view rather than in the window, and save still measures
    // its texts against window_.
    ProgressHUD *toast =
        ProgressHUDQS::showToastInView(screen_->view(), Image::named("checkmark.png"), "Copied", "to this device");
    save("toast", toast, {"Copied", "to this device"});
}

void TestUiGallery::banner()
{
    makeWindow(QSize(375, 667));
    // showBanner takes no view, yet save requires the banner's texts to lie inside window_ and to
    // change its picture.
    InAppBanner *banner =
        InAppBanner::showBanner("Copy finished", "Night of the Comet is ready to play", Image::named("glossyChecked.png"));
    save("banner", banner, {"Copy finished", "Night of the Comet is ready to play"});
}

QTEST_MAIN(TestUiGallery)
#include "tst_UiGallery.moc"
