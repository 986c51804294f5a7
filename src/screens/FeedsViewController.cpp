/*
 * Builds the news screen, which wraps a FeedsView. The view is made in the constructor without a
 * parent. On each appearance it is moved into the screen's root layout and given this screen as
 * the place to push items onto. Once the screen has appeared, readNews stores the newest item date
 * as seen, which clears the unread state.
 */
#include "screens/FeedsViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/UIViewControllerQS.h"
#include "platform/ui/View.h"
#include "screens/NoInterfaceWebViewController.h"

#include <QDir>
#include <QVBoxLayout>

QS_DEFINE_LOGGING(FeedsViewController, LogLevelDefault)

FeedsViewController::FeedsViewController(const QString &, const QString &navigationTitle, const QString &propertyFile,
                                         const QString &feedTemplate, const QString &templateDirectory, QObject *parent)
    : Screen(parent)
    // The view lives for the process, like the screen, and is put into the screen's view when shown.
    , feedView_(new FeedsView(QRect(0, 0, 100, 100), propertyFile, feedTemplate, templateDirectory))
{
    navigationItem();
    setTitle(navigationTitle);
    // The view has no parent until it is first shown, so it is released explicitly when the screen
    // goes.
    connect(this, &QObject::destroyed, feedView_, &QObject::deleteLater);
}

FeedsViewController *FeedsViewController::makeForApplication()
{
    // The feed list is read from the resource root; the template is looked up in the site folder.
    const QString list = QDir(NoInterfaceWebViewController::resourceRoot()).filePath(QStringLiteral("newsFeed.plist"));
    return new FeedsViewController(QStringLiteral("Reelcast"), NewsTitle, list, QStringLiteral("feedTemplate"),
                                   NoInterfaceWebViewController::SiteFolder);
}

void FeedsViewController::loadView()
{
    // The root gets an empty zero-margin layout here; the feed view joins it in viewWillAppear.
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewControllerQS::qsDontHideViewUnderNavbar(this);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    setTitle(NewsTitle);
}

void FeedsViewController::viewWillAppear(bool animated)
{
    Screen::viewWillAppear(animated);
    QSAnalytics::trackScreen(ScreenName);
    QWidget *root = view();
    // The view is reparented and added to the layout only the first time, or if it has been moved
    // elsewhere; later appearances just resize and show it.
    if (feedView_->parentWidget() != root) {
        feedView_->setParent(root);
        root->layout()->addWidget(feedView_);
    }
    feedView_->setGeometry(root->rect());
    feedView_->show();
    // Set on every appearance so that tapped items are pushed onto this screen's navigation stack.
    feedView_->setParentVC(this);
}

void FeedsViewController::viewDidAppear(bool animated)
{
    Screen::viewDidAppear(animated);
    // The news counts as read only after the screen has fully appeared, not when it starts to
    // show.
    feedView_->readNews();
}
