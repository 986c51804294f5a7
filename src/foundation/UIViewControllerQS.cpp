/*
 * Screen helpers: a flexible root view, a flexible table sized to that view, back and left bar
 * items, the popover content size, an opaque navigation bar, and presenting a screen only once.
 * Each of them does nothing when given a null screen.
 */
#include "foundation/UIViewControllerQS.h"

#include "platform/ui/Autoresizing.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"

#include <QGuiApplication>
#include <QScreen>

namespace UIViewControllerQS {

View *initialiseFlexibleView(Screen *screen)
{
    if (!screen)
        return nullptr;
    auto *view = new View;
    const QScreen *main = QGuiApplication::primaryScreen();
    // Without a primary screen the view falls back to 320 x 480.
    view->resize(main ? main->availableGeometry().size() : QSize(320, 480));
    view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    screen->setView(view);
    return view;
}

TableView *flexibleTableViewWithStyle(Screen *screen, TableView::Style style)
{
    if (!screen)
        return nullptr;
    auto *table = new TableView(style);
    // The screen must already have a root view, e.g. from initialiseFlexibleView(), because its
    // size is read here.
    table->setGeometry(QRect(QPoint(0, 0), screen->view()->size()));
    Autoresizing::setMask(table, Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // dynamic_cast gives null when the screen does not implement the interface, so the table is
    // then left without a data source or delegate.
    table->setDataSource(dynamic_cast<TableViewDataSource *>(screen));
    table->setDelegate(dynamic_cast<TableViewDelegate *>(screen));
    return table;
}

void setBackButtonTitle(Screen *screen, const QString &title)
{
    if (!screen)
        return;
    screen->navigationItem()->setBackBarButtonItem(
        new BarButtonItem(title, BarButtonItem::Style::Plain, nullptr, {}, screen->navigationItem()));
}

void setImageForLeftButton(Screen *screen, const QString &imageName)
{
    if (!screen)
        return;
    auto *imageView = new ImageView(Image::named(imageName));
    imageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    // The view is 30 x 30 whatever the image's size, and aspect fit keeps the image's proportions
    // inside it.
    imageView->setFixedSize(30, 30);
    screen->navigationItem()->setLeftBarButtonItem(new BarButtonItem(imageView, screen->navigationItem()));
}

void qsSetContentSizeForViewInPopover(Screen *screen, const QSize &size)
{
    if (screen)
        screen->setPreferredContentSize(size);
}

void qsDontHideViewUnderNavbar(Screen *screen)
{
    if (screen)
        screen->setPrefersOpaqueNavigationBar(true);
}

void safePresentModalViewController(Screen *presenter, Screen *screen, bool animated)
{
    if (!presenter || !screen)
        return;
    // A screen that already has a presenting screen is not presented a second time.
    if (screen->presentingScreen()) {
        qInfo("already presented");
        return;
    }
    presenter->presentScreen(screen, animated);
}

} // namespace UIViewControllerQS
