/*
 * Turns requested addresses into pages shown in a web view that a subclass supplies. Every address
 * goes through shouldStartLoad, which applies the static link rule (decideLink) and either lets it
 * load or posts a notification, opens it outside, asks the user or refuses it. Allowed local files
 * are read directly, about:blank shows an empty page, and web addresses are fetched by PageLoader;
 * each path ends in showPage or in failLoad, which falls back to the backup resource that
 * translateUrl records. An address given before the view is available waits in urlToLoad_ until
 * viewDidLoad or viewDidAppear calls loadUrlIfPossible, and showPage applies and clears the
 * one-shot zoom and scroll flags.
 */
#include "screens/NoInterfaceWebViewController.h"

#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSStringQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSOpenUriManager.h"
#include "foundation/UIWebViewQS.h"
#include "platform/Paths.h"
#include "platform/QsFormat.h"
#include "platform/SettingsStore.h"
#include "platform/ui/WebView.h"
#include "screens/PageLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

QS_DEFINE_LOGGING(NoInterfaceWebViewController, 7)

namespace {
// Pages of our own are small; a file beyond this is not a page.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

// Compares canonical paths, so symlinks and ".." segments are resolved before the check;
// canonicalFilePath is empty for a path that does not exist, so a missing file or folder is never
// inside. The added slash keeps a sibling such as "/a/site2" from matching the folder "/a/site",
// and the folder itself does not count as inside.
bool isInsideFolder(const QString &path, const QString &folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonicalPath.isEmpty())
        return false;
    return canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

// A file that is text but no page (a log, a text file) is shown as text, as a browser shows it:
// read as a page, its line breaks would collapse and any "<...>" in it would be taken as markup.
bool isPlainText(const QString &path, const QByteArray &data)
{
    // The type is judged from both the file name and the content. The two exclusions keep HTML and
    // XHTML, which the MIME database may record as subtypes of text/plain, rendered as pages.
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(path, data);
    return type.inherits(QStringLiteral("text/plain")) && !type.inherits(QStringLiteral("text/html"))
        && !type.inherits(QStringLiteral("application/xhtml+xml"));
}
} // namespace

// The loader is a QObject child of this screen, so it is destroyed with it, and its destructor
// cancels any fetch under way.
NoInterfaceWebViewController::NoInterfaceWebViewController(QObject *parent)
    : Screen(parent)
    , loader_(new PageLoader(this))
{
}

NoInterfaceWebViewController::~NoInterfaceWebViewController() = default;

// ---- configuration

QString NoInterfaceWebViewController::siteAddress()
{
    QString site = SettingsStore::standard().stringForKey(SiteAddressKey).trimmed();
    // The trailing slash makes QUrl::resolved treat the site as a folder: a site ending in "/docs"
    // without it would have "docs" replaced by the page path.
    if (!site.isEmpty() && !site.endsWith(QLatin1Char('/')))
        site += QLatin1Char('/');
    return site;
}

QUrl NoInterfaceWebViewController::siteUrl(const QString &path)
{
    const QString site = siteAddress();
    if (site.isEmpty())
        return {};
    // An empty site gives an empty URL, which callers take to mean "use the bundled copy". A path
    // beginning with "/" resolves from the host root, not under the site's folder.
    return QUrl(site).resolved(QUrl(path));
}

QString NoInterfaceWebViewController::translationHost()
{
    const QString host = SettingsStore::standard().stringForKey(TranslationHostKey).trimmed();
    return host.isEmpty() ? DefaultTranslationHost : host;
}

QStringList NoInterfaceWebViewController::safeDomains()
{
    QStringList domains;
    if (const QString host = QUrl(siteAddress()).host().toLower(); !host.isEmpty())
        domains << (host.startsWith(QLatin1String("www.")) ? host.mid(4) : host);
    // The translation host may carry a port, so it is parsed as a URL to keep only the host name.
    domains << QStringLiteral("apple.com") << QUrl(QStringLiteral("https://") + translationHost()).host().toLower()
            << QStringLiteral("translate.googleapis.com");
    return domains;
}

const QStringList &NoInterfaceWebViewController::allowedURLPrefixes()
{
    // Entries begin with "//" because decideLink compares them with the address after its scheme
    // and colon, so one entry serves both http and https.
    static const QStringList prefixes{
        QStringLiteral("//www.google.com/cse?"),
        QStringLiteral("about:blank"),
        QStringLiteral("//www.youtube.com/embed/"),
        QStringLiteral("//www.facebook.com/plugins/"),
        QStringLiteral("//groups.google.com/group/reelcast"),
        QStringLiteral("//groups.google.com/forum/embed"),
    };
    return prefixes;
}

const QStringList &NoInterfaceWebViewController::storePrefixes()
{
    // Matched as starts of the whole lower-cased address in decideLink; a match hands the link to
    // the system.
    static const QStringList prefixes{QStringLiteral("http://itunes.apple.com"),
                                      QStringLiteral("http://phobos.apple.com"),
                                      QStringLiteral("http://apps.apple.com")};
    return prefixes;
}

const QStringList &NoInterfaceWebViewController::allowedNotifications()
{
    static const QStringList names{QStringLiteral("qs_setuphelper")};
    return names;
}

QString NoInterfaceWebViewController::resourceRoot()
{
    return Paths::resourceRoot();
}

void NoInterfaceWebViewController::setResourceRootForTesting(const QString &root)
{
    Paths::setResourceRootForTesting(root);
}

QString NoInterfaceWebViewController::pathForResource(const QString &name, const QString &type,
                                                      const QString &directory)
{
    const QString root = resourceRoot();
    // The name must be a bare file name: a slash, or a leading dot (which also covers "." and
    // ".."), gives no path, as does an unset resource root.
    if (root.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return {};
    const QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const QString path = QDir(directory.isEmpty() ? root : QDir(root).filePath(directory)).filePath(file);
    // The file must exist as a regular file and, once canonical, lie inside the root, so a
    // directory argument with ".." or a symlink leading out gives an empty result. Example: "faq",
    // "htm", "Reelcast_Site" gives root/Reelcast_Site/faq.htm.
    return QFileInfo(path).isFile() && isInsideFolder(path, root) ? path : QString();
}

QStringList NoInterfaceWebViewController::fileFolders()
{
    QStringList folders{Paths::logsDir()};
    // The site folder is listed first only when a root is set; with an empty root, QDir would give
    // a relative path.
    if (const QString root = resourceRoot(); !root.isEmpty())
        folders.prepend(QDir(root).filePath(SiteFolder));
    return folders;
}

bool NoInterfaceWebViewController::hostIsTrusted(const QString &host)
{
    const QString lower = host.toLower();
    if (lower.isEmpty())
        return false;
    for (const QString &domain : safeDomains()) {
        if (lower == domain || lower.endsWith(QLatin1Char('.') + domain))
            return true;
    }
    return false;
}

// Checks run in a fixed order and the first match wins: commands, mail, store pages, local files,
// about:blank, then web addresses. Any other scheme gets the default decision, Refuse. Comparisons
// use the fully encoded, lower-cased address.
NoInterfaceWebViewController::LinkDecision NoInterfaceWebViewController::decideLink(const QUrl &url, bool safeMode)
{
    const QString address = url.toString(QUrl::FullyEncoded).toLower();
    const QString scheme = url.scheme().toLower();
    if (scheme == AppScheme) {
        const QString prefix = AppScheme + QStringLiteral("://");
        // An app-scheme address without "://" gives an empty name, which matches no command and is
        // refused.
        const QString name = address.startsWith(prefix) ? address.mid(prefix.size()) : QString();
        if (allowedNotifications().contains(name))
            return {LinkAction::Notify, name, false};
        return {};
    }
    if (scheme == QLatin1String("mailto"))
        return {LinkAction::OpenOutside, {}, false};
    for (const QString &prefix : storePrefixes()) {
        if (address.startsWith(prefix))
            return {LinkAction::OpenOutside, {}, false};
    }
    // A local file loads only when it lies inside one of fileFolders(), judged on canonical paths;
    // a file elsewhere, or one that does not exist, is refused without asking.
    if (url.isLocalFile()) {
        for (const QString &folder : fileFolders()) {
            if (isInsideFolder(url.toLocalFile(), folder))
                return {LinkAction::Load, {}, false};
        }
        return {};
    }
    if (address == QLatin1String("about:blank"))
        return {LinkAction::Load, {}, false};
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (!web)
        return {};
    // Outside safe mode every http or https address loads; in safe mode only trusted hosts and
    // allowed prefixes load, and anything else reaches Ask.
    if (!safeMode || hostIsTrusted(url.host()))
        return {LinkAction::Load, {}, false};
    const QString specifier = address.mid(scheme.size() + 1);
    for (const QString &prefix : allowedURLPrefixes()) {
        if (specifier.startsWith(prefix.toLower()))
            return {LinkAction::Load, {}, false};
    }
    // Only http and https addresses reach this point, so opening outside may be offered.
    return {LinkAction::Ask, {}, true};
}

QString NoInterfaceWebViewController::currentLanguage()
{
    // The first entry of the stored language list wins; without a list, the system locale's BCP 47
    // name is used.
    const QVariantList languages = SettingsStore::standard().arrayForKey(LanguagesKey);
    if (!languages.isEmpty())
        return languages.first().toString();
    return QLocale().bcp47Name();
}

QUrl NoInterfaceWebViewController::translationUrl(const QString &address, const QString &language)
{
    // An empty language or any "en" tag, such as "en-GB", gives no translation address, and
    // callers then load the page's own address.
    if (language.isEmpty() || language.startsWith(QLatin1String("en")))
        return {};
    // The language and the page address are fully escaped so their characters cannot break the
    // query; StrictMode keeps a malformed result from being tolerantly repaired.
    const QString escapedLanguage = NSStringQS::fullyEscapedStringForUrl(language);
    return QUrl(qsFormat("https://%@/translate?hl=%@&sl=en&tl=%@&u=%@", translationHost(), escapedLanguage,
                         escapedLanguage, NSStringQS::fullyEscapedStringForUrl(address)),
                QUrl::StrictMode);
}

// ---- loading

void NoInterfaceWebViewController::clearBackup()
{
    // With no backup resource, failLoad shows an error alert instead of a bundled copy.
    backupResource_.clear();
    backupType_.clear();
    backupDirectory_.clear();
}

void NoInterfaceWebViewController::setUrlToLoad(const QUrl &url)
{
    urlToLoad_ = url;
    // An empty URL only clears a pending address. Otherwise the load is tried at once, and if the
    // view is not ready the address stays for viewDidLoad or viewDidAppear.
    if (!url.isEmpty())
        loadUrlIfPossible();
}

void NoInterfaceWebViewController::loadUrlString(const QString &address)
{
    requiresZoomToFit_ = true;
    // A direct address has no bundled fallback, so a backup left by an earlier translateUrl is
    // dropped.
    clearBackup();
    setUrlToLoad(QUrl(address));
}

void NoInterfaceWebViewController::loadFromPath(const QString &path)
{
    requiresZoomToFit_ = true;
    // Keeps any backup resource; the path must still pass the file-folder rule in decideLink.
    setUrlToLoad(QUrl::fromLocalFile(path));
}

void NoInterfaceWebViewController::loadFromResource(const QString &name, const QString &type,
                                                    const QString &directory)
{
    requiresZoomToFit_ = true;
    const QString path = pathForResource(name, type, directory);
    // An unknown resource is dropped with a warning, and the screen keeps its current page.
    if (path.isEmpty()) {
        QSLogWarn("no resource %@.%@ in %@", name, type, directory);
        return;
    }
    setUrlToLoad(QUrl::fromLocalFile(path));
}

void NoInterfaceWebViewController::translateUrlString(const QString &address)
{
    const QUrl translated = translationUrl(address, currentLanguage());
    const QUrl url = translated.isEmpty() ? QUrl(address) : translated;
    // Unlike setUrlToLoad, this skips the viewIsAvailable_ check. With a web view present the load
    // starts at once; otherwise the address waits for loadUrlIfPossible.
    if (webView()) {
        if (shouldStartLoad(url))
            startLoad(url);
    }
    else
        urlToLoad_ = url;
}

void NoInterfaceWebViewController::translateUrl(const QString &address, const QString &resource,
                                               const QString &type, const QString &directory)
{
    requiresZoomToFit_ = true;
    // English users with a bundled copy get that copy without any request. Everyone else gets the
    // online, possibly translated, page, with the resource kept as failLoad's fallback.
    if (currentLanguage().startsWith(QLatin1String("en")) && !resource.isEmpty()) {
        loadFromResource(resource, type, directory);
        return;
    }
    backupResource_ = resource;
    backupType_ = type;
    backupDirectory_ = directory;
    translateUrlString(address);
}

void NoInterfaceWebViewController::loadHTMLString(const QString &html, const QString &baseDirectory)
{
    QUrl base;
    if (!baseDirectory.isEmpty()) {
        const QString folder = QDir(resourceRoot()).filePath(baseDirectory);
        // A base is set only for a folder that exists under a set root. The trailing slash makes
        // relative links resolve inside that folder.
        if (!resourceRoot().isEmpty() && QFileInfo(folder).isDir())
            base = QUrl::fromLocalFile(folder + QLatin1Char('/'));
    }
    // The HTML is shown directly, not through the link rule, because no address is requested;
    // view() is called first so that the view exists.
    view();
    if (!webView()) {
        QSLogError("view should have loaded itself automatically - but it didn't");
        return;
    }
    showPage(html, base);
}

void NoInterfaceWebViewController::showString(const QString &text)
{
    // Escaping turns any markup into visible text, and pre-wrap keeps the text's line breaks and
    // spaces while still wrapping long lines. With no base directory, currentUrl_ becomes empty.
    loadHTMLString(QStringLiteral("<p style=\"white-space: pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>"),
                   QString());
}

void NoInterfaceWebViewController::showHelpPage(const QString &name)
{
    // Example: name "faq" gives "MobileHelp/Reelcast_Site/faq.htm" under the site. With no site
    // set, the URL is empty and the bundled copy or the unavailable page is shown with no request.
    const QUrl online = siteUrl(qsFormat(HelpPageFormat, name));
    if (online.isEmpty()) {
        requiresZoomToFit_ = true;
        clearBackup();
        if (!pathForResource(name, PageType, SiteFolder).isEmpty())
            loadFromResource(name, PageType, SiteFolder);
        else
            showUnavailablePage();
        return;
    }
    const bool bundled = !pathForResource(name, PageType, SiteFolder).isEmpty();
    // The fallback is the bundled page, or the unavailable page when no copy is bundled, so a
    // failed fetch still shows something.
    translateUrl(online.toString(), bundled ? name : UnavailablePage, PageType, SiteFolder);
}

void NoInterfaceWebViewController::showSitePage(const QString &path)
{
    const QUrl online = siteUrl(path);
    if (!online.isEmpty()) {
        // Goes through loadUrlString, which clears the backup, so a failed site page shows the
        // error alert.
        loadUrlString(online.toString());
        return;
    }
    clearBackup();
    // The bundled copy is found by the path's file name without its last extension: "docs/faq.htm"
    // gives "faq".
    const QString name = QFileInfo(path).completeBaseName();
    if (!pathForResource(name, PageType, SiteFolder).isEmpty())
        loadFromResource(name, PageType, SiteFolder);
    else
        showUnavailablePage();
}

void NoInterfaceWebViewController::showUnavailablePage()
{
    requiresZoomToFit_ = true;
    // The bundled unavailable page is preferred; the inline HTML is used only when that file is
    // missing, and nothing is shown if there is still no view.
    if (!pathForResource(UnavailablePage, PageType, SiteFolder).isEmpty()) {
        loadFromResource(UnavailablePage, PageType, SiteFolder);
        return;
    }
    view();
    if (webView())
        showPage(QStringLiteral("<html><head><title>Not available</title></head><body><h2>Not available</h2>"
                                "<p>This page is not available.</p></body></html>"),
                 {});
}

WebView *NoInterfaceWebViewController::actualWebView()
{
    // Forces the view to be made, so the subclass's web view exists when it can be created.
    view();
    return webView();
}

void NoInterfaceWebViewController::viewDidLoad()
{
    Screen::viewDidLoad();
    // Load and appear both mark the view available and retry a pending address; disappear clears
    // the mark, so requests made while hidden wait.
    viewIsAvailable_ = true;
    loadUrlIfPossible();
}

void NoInterfaceWebViewController::viewDidAppear(bool animated)
{
    Screen::viewDidAppear(animated);
    viewIsAvailable_ = true;
    loadUrlIfPossible();
}

void NoInterfaceWebViewController::viewDidDisappear(bool animated)
{
    Screen::viewDidDisappear(animated);
    viewIsAvailable_ = false;
}

void NoInterfaceWebViewController::loadUrlIfPossible()
{
    // The pending address is taken once: it is cleared before the rule runs, so an address that is
    // refused or opened outside is not retried at the next appearance.
    if (urlToLoad_.isEmpty() || !viewIsAvailable_ || !webView())
        return;
    const QUrl url = urlToLoad_;
    urlToLoad_.clear();
    if (shouldStartLoad(url))
        startLoad(url);
}

void NoInterfaceWebViewController::linkFollowed(const QUrl &url)
{
    // Relative links resolve against the page shown last; with no current page, the link is used
    // as given.
    const QUrl resolved = currentUrl_.isEmpty() ? url : currentUrl_.resolved(url);
    if (shouldStartLoad(resolved))
        startLoad(resolved);
}

bool NoInterfaceWebViewController::shouldStartLoad(const QUrl &url)
{
    // Only Load returns true; every other action is carried out here and stops the load.
    const LinkDecision decision = decideLink(url, safeMode_);
    const QString address = url.toString(QUrl::FullyEncoded).toLower();
    switch (decision.action) {
    case LinkAction::Load:
        return true;
    case LinkAction::Notify:
        NSNotificationCenterQS::postNotificationName(decision.notification, this);
        return false;
    case LinkAction::OpenOutside:
        QSOpenUriManager::openURL(url);
        return false;
    case LinkAction::Ask: {
        QSLogError("wouldBlock: %@   -- %@", address, url.host().toLower());
        auto alert = QSBlockAlertView::alertWithTitle(QStringLiteral("This link cannot be opened in this application"),
                                                      address, QStringLiteral("Cancel"));
        // The button's lambda holds its own copy of the URL, so it does not refer to this screen.
        if (decision.mayOpenOutside)
            alert->addButtonWithTitle(QStringLiteral("Open in Safari"), [url] { QSOpenUriManager::openURL(url); });
        alert->show();
        return false;
    }
    case LinkAction::Refuse:
        QSLogError("refused link: %@", address);
        return false;
    }
    // Reached only for a value outside the enum.
    return false;
}

void NoInterfaceWebViewController::startLoad(const QUrl &url)
{
    QSLogDebug("loading %@", url.toString(QUrl::RemoveUserInfo));
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        // The size is checked before reading, so an oversized file is never read into memory; a
        // file that cannot be opened fails with its error string.
        if (file.size() > MaxFileBytes || !file.open(QIODevice::ReadOnly)) {
            failLoad(url, file.size() > MaxFileBytes ? QStringLiteral("the file is too large") : file.errorString());
            return;
        }
        const QByteArray data = file.readAll();
        // The bytes are decoded as UTF-8 and shown as plain text when isPlainText says so.
        showPage(QString::fromUtf8(data), url, isPlainText(url.toLocalFile(), data));
        return;
    }
    // about:blank shows an empty page without a fetch.
    if (url.toString().toLower() == QLatin1String("about:blank")) {
        showPage({}, url);
        return;
    }
    // A newer fetch replaces this one without calling this completion.
    loader_->fetch(url, [this, url](bool ok, const QByteArray &body, const QString &error) {
        if (ok)
            showPage(QString::fromUtf8(body), url);
        else
            failLoad(url, error);
    });
}

void NoInterfaceWebViewController::showPage(const QString &html, const QUrl &url, bool plainText)
{
    WebView *web = webView();
    // Without a web view nothing happens: currentUrl_ stays, no signal is emitted, and the
    // one-shot flags stay set for the next page.
    if (!web)
        return;
    currentUrl_ = url;
    if (plainText)
        web->loadPlainText(html);
    else
        web->loadHtmlString(html, url);
    web->setLocation(url);
    // The bar names the page as a browser does: by its title, a text file by its name.
    const QString pageTitle = web->pageTitle().trimmed();
    // The page's title is used when it has one; an untitled local file is named by its file name,
    // and an untitled online page gets an empty title.
    setTitle(!pageTitle.isEmpty() || !url.isLocalFile() ? pageTitle : QFileInfo(url.toLocalFile()).fileName());
    // Both flags are one-shot: they act on the first page shown after being set and are then
    // cleared.
    if (requiresZoomToFit_) {
        UIWebViewQS::zoomToFit(web);
        requiresZoomToFit_ = false;
    }
    if (requiresScrollToBottom_) {
        UIWebViewQS::scrollToBottom(web);
        requiresScrollToBottom_ = false;
    }
    emit pageFinished(url);
}

void NoInterfaceWebViewController::failLoad(const QUrl &url, const QString &error)
{
    QSLogError("web did fail load %@", error);
    // Listeners hear of the failure before the fallback is chosen.
    emit pageFailed(url, error);
    if (backupResource_.isEmpty()) {
        QSBlockAlertView::alertWithTitle(QStringLiteral("Error loading page."),
                                         QStringLiteral("Sorry, we weren't able to load the requested page."),
                                         QStringLiteral("Ok"))
            ->show();
        return;
    }
    // A backup recorded by translateUrl replaces the failed online page with the bundled copy.
    loadFromResource(backupResource_, backupType_, backupDirectory_);
}
