/*
 * Tests the helpers that build and swap bar button items, edit toolbars, size the navigation bar
 * and set up screens. Init starts every test on a phone, and cleanup resets DeviceProfile so
 * orientation changes stay within one test. Items take the toolbar as parent, so they are deleted
 * with it. Clicks go through the widget the bar builds for each item.
 */
#include "foundation/UIBarButtonItemQS.h"
#include "foundation/UINavigationBarQS.h"
#include "foundation/UIToolbarQS.h"
#include "foundation/UIViewControllerQS.h"
#include "platform/DeviceProfile.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenPresenter.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/Toolbar.h"

#include <QTest>

// Bar items, toolbars, the navigation bar and the screen helpers that set them.
class TestUIToolbarQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Animations::setEnabled(false); }
    void init() { DeviceProfile::sharedInstance().setIdiom(DeviceProfile::Idiom::Phone); }
    void cleanup() { DeviceProfile::resetForTesting(); }
    void removeKeepsOddTags();
    void updateButtonReplacesInPlace();
    void changedTitleKeepsTargetActionAndTag();
    void touchableButtonIsSmallAndActs();
    void landscapeImageOnAPhone();
    void navbarHeightByOrientation();
    void navigationBarShowsTitleBackAndItems();
    void screenBarHelpers();
    void flexibleTableServesItsScreen();
    void safePresentRefusesAPresentedScreen();
};

namespace {
// Makes a plain item with the given title and tag, no target and an empty action, owned by parent.
BarButtonItem *tagged(const QString &title, int tag, QObject *parent)
{
    auto *item = new BarButtonItem(title, BarButtonItem::Style::Plain, nullptr, {}, parent);
    item->setTag(tag);
    return item;
}
} // namespace

void TestUIToolbarQS::removeKeepsOddTags()
{
    Toolbar bar;
    BarButtonItem *one = tagged("1", 1, &bar), *two = tagged("2", 2, &bar), *three = tagged("3", 3, &bar);
    bar.setItems({one, two, three});
    UIToolbarQS::removeUnNeededToolbarButtons(&bar);
    // The item tagged 2 is removed, and the items tagged 1 and 3 stay in their order.
    QCOMPARE(bar.items(), (QList<BarButtonItem *>{one, three}));
}

void TestUIToolbarQS::updateButtonReplacesInPlace()
{
    Toolbar bar;
    QObject owner;
    int runs = 0;
    BarButtonItem *left = tagged("Left", 1, &bar);
    auto *middle = new BarButtonItem("Copy 1 of 3", BarButtonItem::Style::Bordered, &owner, [&] { ++runs; }, &bar);
    middle->setTag(7);
    BarButtonItem *right = tagged("Right", 3, &bar);
    bar.setItems({left, middle, right});
    // updateButton makes a new item rather than renaming the old one, and puts it at the old one's
    // index.
    BarButtonItem *updated = UIToolbarQS::updateButton(&bar, middle, "Copy 2 of 3");
    QVERIFY(updated && updated != middle);
    QCOMPARE(bar.items(), (QList<BarButtonItem *>{left, updated, right}));
    QCOMPARE(updated->title(), QString("Copy 2 of 3"));
    QCOMPARE(updated->tag(), 7);
    QTest::mouseClick(bar.widgetForItem(updated), Qt::LeftButton);
    // The new item keeps the old target and action, so clicking its widget runs the closure once.
    QCOMPARE(runs, 1);
    QVERIFY(!UIToolbarQS::updateButton(&bar, middle, "Gone")); // no longer on the bar
}

void TestUIToolbarQS::changedTitleKeepsTargetActionAndTag()
{
    QObject owner;
    int runs = 0;
    BarButtonItem item("Old", BarButtonItem::Style::Done, &owner, [&] { ++runs; });
    item.setTag(5);
    // QScopedPointer owns the copy, so the test deletes it at the end of the scope.
    QScopedPointer<BarButtonItem> copy(UIBarButtonItemQS::buttonWithChangedTitle(&item, "New"));
    QCOMPARE(copy->title(), QString("New"));
    QCOMPARE(copy->style(), BarButtonItem::Style::Done);
    QCOMPARE(copy->target(), &owner);
    QCOMPARE(copy->tag(), 5);
    // The copy is a plain button item, and triggering it runs the original closure.
    QCOMPARE(copy->kind(), BarButtonItem::Kind::Button);
    copy->trigger();
    QCOMPARE(runs, 1);
}

void TestUIToolbarQS::touchableButtonIsSmallAndActs()
{
    QObject owner;
    int runs = 0;
    Toolbar bar;
    BarButtonItem *item = UIBarButtonItemQS::touchableButtonWithImage(Image::named("glossy.png"), BarButtonItem::Style::Plain,
                                                                      &owner, [&] { ++runs; }, &bar);
    QCOMPARE(item->kind(), BarButtonItem::Kind::CustomView);
    auto *button = qobject_cast<Button *>(item->customView());
    QVERIFY(button);
    // The image button is a fixed 24 by 24 and draws its image as a template.
    QCOMPARE(button->size(), QSize(24, 24));
    QVERIFY(button->showsTouchWhenHighlighted());
    QCOMPARE(button->image().renderingMode(), Image::RenderingMode::AlwaysTemplate);
    bar.setItems({item});
    bar.show();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(runs, 1);
}

void TestUIToolbarQS::landscapeImageOnAPhone()
{
    const Image portrait = Image::named("glossy.png");
    const Image landscape = Image::named("glossyChecked.png");
    Toolbar bar;
    BarButtonItem *item = UIBarButtonItemQS::buttonWithImage(portrait, landscape, BarButtonItem::Style::Plain, nullptr,
                                                             {}, &bar);
    QCOMPARE(item->landscapeImagePhone(), landscape);
    bar.setItems({item});
    auto *button = qobject_cast<Button *>(bar.widgetForItem(item));
    // Pixel cache keys show which image the bar's button holds; in portrait it is the portrait
    // image.
    QCOMPARE(button->image().pixels().cacheKey(), portrait.pixels().cacheKey());
    DeviceProfile::sharedInstance().setDeviceOrientation(DeviceProfile::OrientationLandscapeRight);
    DeviceProfile::sharedInstance().attemptRotationToDeviceOrientation();
    // The items are set again after rotating, so the bar builds the button anew with the landscape
    // image.
    bar.setItems({item});
    button = qobject_cast<Button *>(bar.widgetForItem(item));
    QCOMPARE(button->image().pixels().cacheKey(), landscape.pixels().cacheKey());
}

void TestUIToolbarQS::navbarHeightByOrientation()
{
    QCOMPARE(UINavigationBarQS::standardNavbarHeight(), 44.0);
    DeviceProfile::sharedInstance().setDeviceOrientation(DeviceProfile::OrientationLandscapeLeft);
    DeviceProfile::sharedInstance().attemptRotationToDeviceOrientation();
    // On a phone the standard height is 44 in portrait and 32 in landscape.
    QCOMPARE(UINavigationBarQS::standardNavbarHeight(), 32.0);
    NavigationBar bar;
    UINavigationBarQS::setTitleColour(&bar, Qt::red);
    QCOMPARE(bar.titleLabel()->textColor(), QColor(Qt::red));
}

void TestUIToolbarQS::navigationBarShowsTitleBackAndItems()
{
    NavigationBar bar;
    bar.resize(320, 44);
    Screen list, detail;
    list.setTitle("Movies");
    detail.setTitle("Film");
    int backs = 0;
    bar.setBackAction([&] { ++backs; });
    bar.setItems({list.navigationItem(), detail.navigationItem()});
    bar.show();
    // The top item gives the title, the item below it gives the back title, and the back button
    // sits on the left.
    QCOMPARE(bar.titleLabel()->text(), QString("Film"));
    QCOMPARE(bar.backTitle(), QString("Movies"));
    QVERIFY(bar.leftWidget());
    QTest::mouseClick(bar.leftWidget(), Qt::LeftButton);
    QCOMPARE(backs, 1);
    // The screen below names the back button.
    UIViewControllerQS::setBackButtonTitle(&list, "Back to list");
    QCOMPARE(bar.backTitle(), QString("Back to list"));
    // A right item shows at the right edge.
    detail.navigationItem()->setRightBarButtonItem(detail.editButtonItem());
    QVERIFY(bar.rightWidget());
    QVERIFY(bar.rightWidget()->geometry().right() <= 320);
    // A left edge beyond 160, half the bar's 320 width, places the item in the right half.
    QVERIFY(bar.rightWidget()->geometry().left() > 160);
    bar.popItem();
    QCOMPARE(bar.titleLabel()->text(), QString("Movies"));
    // With one item left there is nothing to go back to, so there is no left widget.
    QVERIFY(!bar.leftWidget());
}

void TestUIToolbarQS::screenBarHelpers()
{
    Screen screen;
    UIViewControllerQS::setImageForLeftButton(&screen, "glossy.png");
    BarButtonItem *left = screen.navigationItem()->leftBarButtonItem();
    QVERIFY(left);
    auto *imageView = qobject_cast<ImageView *>(left->customView());
    // The left image goes in a 30 by 30 image view that fits the image while keeping its aspect.
    QCOMPARE(imageView->size(), QSize(30, 30));
    QCOMPARE(imageView->contentMode(), ImageView::ContentMode::ScaleAspectFit);
    UIViewControllerQS::qsSetContentSizeForViewInPopover(&screen, QSize(320, 400));
    QCOMPARE(screen.preferredContentSize(), QSize(320, 400));
    UIViewControllerQS::qsDontHideViewUnderNavbar(&screen);
    QVERIFY(screen.prefersOpaqueNavigationBar());
    View *root = UIViewControllerQS::initialiseFlexibleView(&screen);
    QCOMPARE(screen.view(), root);
    QCOMPARE(root->autoresizingMask(), 18u);
}

namespace {
// A minimal screen that is its own table data source with no rows, so the table helper has
// something to wire.
class TableScreen : public Screen, public TableViewDataSource
{
public:
    int numberOfRowsInSection(TableView *, int) override { return 0; }
    TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &) override { return nullptr; }
};
} // namespace

void TestUIToolbarQS::flexibleTableServesItsScreen()
{
    TableScreen screen;
    QWidget *root = screen.view();
    root->resize(320, 480);
    TableView *table = UIViewControllerQS::flexibleTableViewWithStyle(&screen, TableView::Style::Grouped);
    // The table comes back without a parent, sized to the root view and using the screen as its
    // data source.
    QVERIFY(!table->parentWidget());
    QCOMPARE(table->style(), TableView::Style::Grouped);
    QCOMPARE(table->geometry(), QRect(0, 0, 320, 480));
    QCOMPARE(table->dataSource(), static_cast<TableViewDataSource *>(&screen));
    QVERIFY(!table->delegate()); // the screen is no delegate
    table->setParent(root);
    root->show();
    root->resize(400, 500);
    // Once placed in the root view, the table follows the root's size.
    QCOMPARE(table->geometry(), QRect(0, 0, 400, 500));
}

namespace {
// A presenter that installs itself as the current one for its lifetime. It records each
// presentation on the presenting screen and counts present calls.
class CountingPresenter final : public ScreenPresenter
{
public:
    CountingPresenter() { ScreenPresenter::setCurrent(this); }
    ~CountingPresenter() override { ScreenPresenter::setCurrent(nullptr); }
    void present(Screen *presenting, Screen *screen, bool, std::function<void()>) override
    {
        // Recording the presentation lets the later safe present see modal as already presented.
        Screen::setPresentation(presenting, screen);
        ++presents;
    }
    void dismiss(Screen *presenting, bool, std::function<void()>) override { Screen::setPresentation(presenting, nullptr); }
    int presents = 0;
};
} // namespace

void TestUIToolbarQS::safePresentRefusesAPresentedScreen()
{
    CountingPresenter presenter;
    Screen a, b, modal;
    UIViewControllerQS::safePresentModalViewController(&a, &modal, true);
    QCOMPARE(presenter.presents, 1);
    QTest::ignoreMessage(QtInfoMsg, "already presented");
    UIViewControllerQS::safePresentModalViewController(&b, &modal, true);
    // Presenting the same modal from another screen logs "already presented" and never reaches the
    // presenter.
    QCOMPARE(presenter.presents, 1);
}

QTEST_MAIN(TestUIToolbarQS)
#include "tst_UIToolbarQS.moc"
