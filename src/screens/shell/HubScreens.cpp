/*
 * Gives the default answers of HubScreens and keeps the slot for an installed replacement. current
 * returns the installed object when one is set, and otherwise a default instance that lives for
 * the process; install only swaps the pointer and never takes ownership. Most defaults log a note
 * and return null or do nothing. The computers list and the navigator menu are placeholder
 * screens, and news comes from the central access factory.
 */
#include "screens/shell/HubScreens.h"

#include "helperlink/CentralAccessFactory.h"
#include "library/movies/Movie.h"
#include "screens/shell/PlaceholderScreen.h"

#include <QCoreApplication>
#include <QPointer>

QS_DEFINE_LOGGING(HubScreens, 7)

namespace {
// A function-local static is set up on first use, whatever order the files' static data are
// initialised in.
HubScreens *&installed()
{
    static HubScreens *screens = nullptr;
    return screens;
}
} // namespace

HubScreens &HubScreens::current()
{
    // The defaults are built on the first call and live for the process. A reference to an
    // installed object stays valid only while its owner keeps that object.
    static HubScreens defaults;
    return installed() ? *installed() : defaults;
}

void HubScreens::install(HubScreens *screens)
{
    // There are no checks: a second install replaces the first, and nullptr brings back the
    // defaults.
    installed() = screens;
}

Screen *HubScreens::computersList()
{
    // A weak pointer lets one shared placeholder be reused until something deletes it; the next
    // call then builds a new one. Its parent is the application object, which ends its life with
    // the application.
    static QPointer<PlaceholderScreen> list;
    if (!list)
        list = new PlaceholderScreen(QStringLiteral("Computers"), QStringLiteral("No computers list yet."),
                                     QCoreApplication::instance());
    return list;
}

Screen *HubScreens::makeNavigatorMenu()
{
    // Unlike the computers list, every call builds a new screen with no parent.
    return new PlaceholderScreen(QStringLiteral("Reelcast"), QStringLiteral("No navigator menu yet."), nullptr,
                                 PlaceholderScreen::Look::Blue);
}

Screen *HubScreens::movieList()
{
    QSLogInfo("no movie list yet");
    return nullptr;
}

Screen *HubScreens::setupInstructions()
{
    QSLogInfo("no set-up screen yet");
    return nullptr;
}

Screen *HubScreens::settings()
{
    QSLogInfo("no settings screen yet");
    return nullptr;
}

Screen *HubScreens::news()
{
    // Gives null when the factory has no feeds screen, or when what it gives is not a Screen; the
    // log then records that.
    auto *screen = qobject_cast<Screen *>(CentralAccessFactory::sharedFactory().feedsViewController());
    if (!screen)
        QSLogInfo("no news screen yet");
    return screen;
}

Screen *HubScreens::networkStreamPicker()
{
    QSLogInfo("no internet streams screen yet");
    return nullptr;
}

Screen *HubScreens::tagging(const QList<std::shared_ptr<Movie>> &movies)
{
    QSLogInfo("no tagging screen yet for %d movies", int(movies.size()));
    return nullptr;
}

Screen *HubScreens::movieActions(const std::shared_ptr<Movie> &movie)
{
    QSLogInfo("no movie actions screen yet for %@", movie ? movie->title() : QString());
    return nullptr;
}

Screen *HubScreens::playOptions(const std::shared_ptr<BrowseItem> &)
{
    QSLogInfo("no play options screen yet");
    return nullptr;
}

Screen *HubScreens::helpPage(const QString &translateUrl, const QString &resource, const QString &type,
                             const QString &directory)
{
    QSLogInfo("no web page screen yet: %@ (%@.%@ in %@)", translateUrl, resource, type, directory);
    return nullptr;
}

Screen *HubScreens::streamingPage(const QString &url)
{
    QSLogInfo("no web page screen yet: streaming page %@", url);
    return nullptr;
}

Screen *HubScreens::sharingPage(const QString &url)
{
    QSLogInfo("no web page screen yet: sharing page %@", url);
    return nullptr;
}

QString HubScreens::siteAddress()
{
    // Empty means no site, so help and web pages come from the bundle.
    return QString();
}

void HubScreens::pickDropbox(Screen *, bool dismissAfterSelection)
{
    QSLogInfo("no Dropbox import yet (dismiss after selection %d)", int(dismissAfterSelection));
}

void HubScreens::playVideoAd(Screen *, const QString &trackingTag)
{
    QSLogInfo("no video adverts yet: %@", trackingTag);
}
