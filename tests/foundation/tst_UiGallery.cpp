#include "foundation/ProgressHUDQS.h"
#include "foundation/QSBlockActionSheet.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSImageProgress.h"
#include "foundation/UIButtonQS.h"
#include "foundation/WidgetAlertPresenter.h"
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
    void save(const QString &name);
    Window *window_ = nullptr;
    Screen *screen_ = nullptr;
    QString folder_;
};

void TestUiGallery::initTestCase()
{
    Animations::setEnabled(false);
    folder_ = QCoreApplication::applicationDirPath() + "/ui-gallery";
    QVERIFY(QDir().mkpath(folder_));
}

void TestUiGallery::makeWindow(const QSize &size)
{
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::idiomForSize(size));
    window_ = new Window;
    window_->resize(size);
    screen_ = new Screen(window_);
    screen_->setTitle("Settings");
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
    body->addStretch(1);
    column->addLayout(body, 1);
    auto *toolbar = new Toolbar(root);
    toolbar->setItems({new BarButtonItem("Copies", BarButtonItem::Style::Plain, nullptr, {}, toolbar),
                       BarButtonItem::flexibleSpace(toolbar),
                       new BarButtonItem("Done", BarButtonItem::Style::Done, nullptr, {}, toolbar)});
    column->addWidget(toolbar);
    window_->setRootScreen(screen_);
    window_->makeKeyAndVisible();
    QCoreApplication::processEvents();
}

void TestUiGallery::cleanup()
{
    delete window_;
    window_ = nullptr;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DeviceProfile::resetForTesting();
}

void TestUiGallery::save(const QString &name)
{
    QCoreApplication::processEvents();
    const QImage image = window_->grab().toImage();
    QVERIFY(!image.isNull());
    // Not a blank picture: the grab has many colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    QVERIFY(colours.size() > 8);
    const QString path = folder_ + "/" + name + ".png";
    QVERIFY(image.save(path));
    qInfo("wrote %s", qPrintable(path));
}

void TestUiGallery::alert()
{
    makeWindow(QSize(375, 667));
    WidgetAlertPresenter presenter;
    auto alert = QSBlockAlertView::alertWithTitle("Delete the copy?",
                                                  "The copy of \"Night of the Comet\" on this device goes. "
                                                  "The film stays on the helper.",
                                                  "Cancel");
    alert->addButtonWithTitle("Delete", [] {});
    alert->show();
    save("alert");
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
    save("sheet");
}

void TestUiGallery::popoverSheet()
{
    makeWindow(QSize(1024, 768));
    WidgetAlertPresenter presenter;
    auto sheet = QSBlockActionSheet::sheetWithTitle("Share", "Cancel", "");
    sheet->addButtonWithTitle("Mail link", [] {});
    sheet->addButtonWithTitle("Copy link", [] {});
    sheet->showFromRect(QRect(940, 0, 80, 44), window_, true);
    save("sheet-popover");
}

void TestUiGallery::hud()
{
    makeWindow(QSize(375, 667));
    ProgressHUD *hud = ProgressHUD::showHUDAddedTo(window_, false);
    hud->setLabelText("Connecting");
    hud->setDetailsLabelText("Looking for the helper on this network");
    hud->setCancelBlock("Cancel", [] {});
    save("hud");
}

void TestUiGallery::toast()
{
    makeWindow(QSize(375, 667));
    ProgressHUDQS::showToastInView(screen_->view(), Image::named("checkmark.png"), "Copied", "to this device");
    save("toast");
}

void TestUiGallery::banner()
{
    makeWindow(QSize(375, 667));
    QVERIFY(InAppBanner::showBanner("Copy finished", "Night of the Comet is ready to play", Image::named("glossyChecked.png")));
    save("banner");
}

QTEST_MAIN(TestUiGallery)
#include "tst_UiGallery.moc"
