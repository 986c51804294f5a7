#pragma once

#include "platform/Logger.h"
#include "platform/ui/Screen.h"

#include <QStringList>
#include <QUrl>

class PageLoader;
class WebView;

// The web page screen's loading logic and link rule, without a view of its own: the subclass
// gives it a WebView. Pages are the application's own "Reelcast_Site" copies, local files of the
// help and log folders, text made by the application, and the maker's online pages, fetched by
// our own loader (https) and shown as text. While the maker's site address is empty no request
// leaves the application and site pages show their bundled copy. Main thread only.
class NoInterfaceWebViewController : public Screen
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // What the link rule does with an address.
    enum class LinkAction {
        Load,         // shown here
        Notify,       // an application command: its notification is posted
        OpenOutside,  // handed to the system (mail, store pages)
        Ask,          // not trusted: the user may open it outside
        Refuse,       // never loaded, never opened
    };
    struct LinkDecision
    {
        LinkAction action = LinkAction::Refuse;
        QString notification; // for Notify
        bool mayOpenOutside = false; // for Ask: only http and https leave the application
    };

    static inline const QString AppScheme = QStringLiteral("quellmoor");
    static inline const QString SiteFolder = QStringLiteral("Reelcast_Site");
    static inline const QString PageType = QStringLiteral("htm");
    static inline const QString UnavailablePage = QStringLiteral("unavailable");
    static inline const QString SiteAddressKey = QStringLiteral("QSMakerSiteAddress");
    static inline const QString LanguagesKey = QStringLiteral("AppleLanguages");
    static inline const QString TranslationHostKey = QStringLiteral("QSTranslationHost");
    static inline const QString DefaultTranslationHost = QStringLiteral("translate.google.com");
    static inline const QString HelpPageFormat = QStringLiteral("MobileHelp/Reelcast_Site/%@.htm");

    explicit NoInterfaceWebViewController(QObject *parent = nullptr);
    ~NoInterfaceWebViewController() override;

    // ---- configuration
    // The maker's site, with a trailing slash; empty when not set (the default).
    static QString siteAddress();
    // The address of a page of the maker's site; empty while no site is set.
    static QUrl siteUrl(const QString &path);
    // The translation service's host (and port), a setting with a default.
    static QString translationHost();
    static QStringList safeDomains();
    static const QStringList &allowedURLPrefixes();
    static const QStringList &storePrefixes();
    // The application commands web pages may post.
    static const QStringList &allowedNotifications();
    // The folder holding "Reelcast_Site" (Paths::resourceRoot).
    static QString resourceRoot();
    static void setResourceRootForTesting(const QString &root);
    // The file of a resource; empty when there is none.
    static QString pathForResource(const QString &name, const QString &type, const QString &directory);
    // Folders whose files may be shown: the application's own pages and its logs.
    static QStringList fileFolders();
    static bool hostIsTrusted(const QString &host);

    // The link rule, free of any view; the address as requested.
    static LinkDecision decideLink(const QUrl &url, bool safeMode);
    // The translation service's address for a page, or empty when the language is English.
    static QUrl translationUrl(const QString &address, const QString &language);
    static QString currentLanguage();

    // ---- loading
    void loadUrlString(const QString &address);
    void loadFromPath(const QString &path);
    void loadFromResource(const QString &name, const QString &type, const QString &directory);
    void translateUrlString(const QString &address);
    void translateUrl(const QString &address, const QString &resource, const QString &type, const QString &directory);
    void loadHTMLString(const QString &html, const QString &baseDirectory);
    // A help page: the site's translated page when a site is set, else the bundled copy (or the
    // "not available" page).
    void showHelpPage(const QString &name);
    // A page of the maker's site; while no site is set, a bundled copy of that name or the
    // "not available" page.
    void showSitePage(const QString &path);
    // Text shown as it is, wrapped: markup in it is never rendered.
    void showString(const QString &text);

    WebView *actualWebView();
    QUrl urlToLoad() const { return urlToLoad_; }
    bool viewIsAvailable() const { return viewIsAvailable_; }
    bool requiresZoomToFit() const { return requiresZoomToFit_; }
    void setRequiresZoomToFit(bool zoom) { requiresZoomToFit_ = zoom; }
    bool requiresScrollToBottom() const { return requiresScrollToBottom_; }
    void setRequiresScrollToBottom(bool scroll) { requiresScrollToBottom_ = scroll; }
    bool safeMode() const { return safeMode_; }
    void setSafeMode(bool safe) { safeMode_ = safe; }
    QString backupResource() const { return backupResource_; }
    // The page shown last (empty for text given directly).
    QUrl currentUrl() const { return currentUrl_; }

    // Every address the page is about to load, links followed included: true when it may load.
    bool shouldStartLoad(const QUrl &url);

signals:
    void pageFinished(const QUrl &url);
    void pageFailed(const QUrl &url, const QString &error);

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // The subclass's web view; null until its view is made.
    virtual WebView *webView() const = 0;

    void loadUrlIfPossible();
    void setUrlToLoad(const QUrl &url);
    void linkFollowed(const QUrl &url);

private:
    void startLoad(const QUrl &url);
    void showPage(const QString &html, const QUrl &url, bool plainText = false);
    void failLoad(const QUrl &url, const QString &error);
    void showUnavailablePage();
    void clearBackup();

    bool viewIsAvailable_ = false;
    QUrl urlToLoad_;
    QUrl currentUrl_;
    bool requiresZoomToFit_ = false;
    bool requiresScrollToBottom_ = false;
    bool safeMode_ = true;
    QString backupResource_;
    QString backupType_;
    QString backupDirectory_;
    PageLoader *loader_;
};
