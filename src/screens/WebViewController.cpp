/*
 * Keeps one web page screen, made on demand and made again if it was deleted. Its view is a
 * borderless WebView, and every link followed in it goes to the inherited linkFollowed rule. When
 * presented modally it gets a Done item that dismisses it through its presenting screen.
 */
#include "screens/WebViewController.h"

#include "analytics/QSAnalytics.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"

#include <QVBoxLayout>

namespace {
QPointer<WebViewController> &shared()
{
    // A QPointer, so a deleted instance reads as null and sharedInstance makes a new one.
    static QPointer<WebViewController> instance;
    return instance;
}
} // namespace

WebViewController &WebViewController::sharedInstance()
{
    if (!shared())
        shared() = new WebViewController;
    return *shared();
}

void WebViewController::resetForTesting()
{
    delete shared().data();
    shared().clear();
}

WebViewController::WebViewController(QObject *parent)
    : NoInterfaceWebViewController(parent)
{
}

WebViewController::~WebViewController() = default;

void WebViewController::loadView()
{
    auto *root = new View;
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    web_ = new WebView(root);
    layout->addWidget(web_);
    connect(web_, &WebView::linkActivated, this, [this](const QUrl &url) { linkFollowed(url); });
    setView(root);
}

void WebViewController::viewWillAppear(bool animated)
{
    NoInterfaceWebViewController::viewWillAppear(animated);
    QSAnalytics::trackScreen(ScreenName);
}

void WebViewController::done()
{
    // Nothing happens when no other screen presents this one.
    if (presentingScreen())
        presentingScreen()->dismissScreen(true);
}

void WebViewController::qsWillPresentModally()
{
    navigationItem()->setLeftBarButtonItem(
        new BarButtonItem(QStringLiteral("Done"), BarButtonItem::Style::Done, this, [this] { done(); }, this));
}
