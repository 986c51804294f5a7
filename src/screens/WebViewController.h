#pragma once

#include "platform/ui/WebView.h"
#include "screens/NoInterfaceWebViewController.h"

#include <QPointer>

// The web page screen: a WebView (text, no scripts) filling the screen, with the link rule of
// NoInterfaceWebViewController deciding every link the user follows. One shared instance; the
// news screen makes its own. Main thread only.
class WebViewController : public NoInterfaceWebViewController
{
    Q_OBJECT
public:
    static inline const QString ScreenName = QStringLiteral("WebViewController");

    // Made on first use.
    static WebViewController &sharedInstance();
    // Test-only: drops the shared instance.
    static void resetForTesting();

    explicit WebViewController(QObject *parent = nullptr);
    ~WebViewController() override;

    // Takes the screen away (when presented).
    void done();
    // Puts a "Done" item on the left of the bar of the stack it is presented in.
    void qsWillPresentModally();

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    WebView *webView() const override { return web_; }

private:
    QPointer<WebView> web_;
};
