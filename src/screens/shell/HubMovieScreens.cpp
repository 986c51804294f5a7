/*
 * Carries out the movie and player requests of the shell by forwarding them to the HubController
 * singleton and to the installed HubScreens. The two players are shared screens picked by the
 * Player value: showPlayer loads a player's view, hands it the movie and shows it centrally, and
 * popPlayer takes it off the main stack. When HubScreens answers null, which is what its defaults
 * do, the request is dropped without a message. install must run before the MovieScreens and
 * PlayerHost lookups can reach this object, and the destructor clears only the registrations that
 * still point here.
 */
#include "screens/shell/HubMovieScreens.h"

#include "library/movies/Movie.h"
#include "platform/QsFormat.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "player/gstreamer/AVMovieAdaptor.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/vlc/VLCMovieAdaptor.h"
#include "player/vlc/VLCMovieViewController.h"
#include "screens/player/AVSettingsViewController.h"
#include "screens/player/VLCSettingsViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"

#include <QLineEdit>

QS_DEFINE_LOGGING(HubMovieScreens, 7)

HubMovieScreens::~HubMovieScreens()
{
    // Only a registration that still points at this object is cleared, so destroying an object
    // that a later install replaced leaves the newer one in place.
    if (MovieScreens::current() == this)
        MovieScreens::install(nullptr);
    if (PlayerHost::current() == this)
        PlayerHost::install(nullptr);
}

void HubMovieScreens::install()
{
    // One object fills both roles, and the destructor undoes each of them separately.
    MovieScreens::install(this);
    PlayerHost::install(this);
}

BaseMovieViewController *HubMovieScreens::playerScreen(Player player)
{
    // Any value other than Vlc gets the GStreamer player's shared screen.
    if (player == Player::Vlc)
        return VLCMovieViewController::sharedInstance();
    return AVMovieViewController::sharedInstance();
}

bool HubMovieScreens::isPlayerShown(Player player)
{
    // With no main stack yet, no player counts as shown. Only membership is checked, so a player
    // covered by other screens still counts.
    QSNavigationController *main = HubController::sharedInstance().mainNavController();
    return main && main->viewControllers().contains(playerScreen(player));
}

QString HubMovieScreens::playerParentDescription(Player player)
{
    // Gives the class name of the screen that holds the player, or an empty string when the player
    // has no parent.
    Screen *parent = playerScreen(player)->parentScreen();
    return parent ? QString::fromLatin1(parent->metaObject()->className()) : QString();
}

void HubMovieScreens::showPlayer(Player player, const std::shared_ptr<Movie> &movie)
{
    // A null movie is ignored and nothing is shown.
    if (!movie)
        return;
    BaseMovieViewController *screen = playerScreen(player);
    // The view first, so that the screen's adaptor exists when it is given the movie.
    screen->view();
    screen->setMovieToPlay(movie);
    // The player is shown only after it holds the movie.
    HubController::sharedInstance().showMovieView(screen);
}

void HubMovieScreens::popPlayer(Screen *player)
{
    QSNavigationController *main = HubController::sharedInstance().mainNavController();
    // Nothing happens without a main stack or a player.
    if (!main || !player)
        return;
    const QList<Screen *> stack = main->viewControllers();
    const qsizetype index = stack.indexOf(player);
    // Index 0 is the stack's root and -1 means not on the stack, and both are left alone.
    if (index <= 0)
        return;
    // On top, one pop is enough. Deeper down, the stack pops back to the screen just below the
    // player, which also removes everything above it; e.g. [list, player, settings] gives index 1,
    // so it pops to list.
    if (index == stack.size() - 1)
        main->popViewController(true);
    else
        main->popToViewController(stack.at(index - 1), true);
}

void HubMovieScreens::setLeftDrawerSwipeEnabled(bool enabled)
{
    HubController::sharedInstance().setLeftDrawerSwipeEnabled(enabled);
}

void HubMovieScreens::showMovieSettingsViewController(Screen *settings)
{
    HubController::sharedInstance().showMovieSettingsViewController(settings);
}

Screen *HubMovieScreens::settingsDrawerFor(BaseMovieAdaptor *adaptor)
{
    MovieSettingsViewController *drawer = nullptr;
    // The drawer is picked by the adaptor's concrete type. A null adaptor, or one of neither type,
    // gives null and nothing is bound.
    if (qobject_cast<VLCMovieAdaptor *>(adaptor))
        drawer = VLCSettingsViewController::sharedInstance();
    else if (qobject_cast<AVMovieAdaptor *>(adaptor))
        drawer = AVSettingsViewController::sharedInstance();
    // The shared drawer is rebound to the latest adaptor on every call.
    if (drawer)
        drawer->setMovieAdaptor(adaptor);
    return drawer;
}

bool HubMovieScreens::drawerIsOpen() const
{
    // Needs the hub's drawer controller to exist. An open left or right drawer both count as open.
    return HubController::sharedInstance().drawerController()->openSide() != DrawerController::Side::None;
}

void HubMovieScreens::showVideoAdWithTrackingTag(const QString &trackingTag)
{
    HubController::sharedInstance().showVideoAdWithTrackingTag(trackingTag);
}

void HubMovieScreens::showStreamingPage()
{
    HubController::sharedInstance().showStreamingPage();
}

void HubMovieScreens::showMovieActions(const std::shared_ptr<Movie> &movie)
{
    // The default HubScreens answers null, so the right drawer opens only once an installed
    // HubScreens supplies the screen.
    if (Screen *actions = HubScreens::current().movieActions(movie))
        HubController::sharedInstance().showRightViewController(actions);
}

void HubMovieScreens::showHelpPage(const QString &resource, const QString &type, const QString &directory)
{
    // While no site is set, siteUrl gives an empty string and HubScreens falls back to the bundled
    // resource; e.g. resource "index" with type "html" makes the path end in index.html.
    const QString url = HubController::siteUrl(qsFormat("MobileHelp/Reelcast_Site/%@.%@", resource, type));
    if (Screen *page = HubScreens::current().helpPage(url, resource, type, directory))
        HubController::sharedInstance().showCentralViewController(page, 1);
}

void HubMovieScreens::showPlayOptions(const std::shared_ptr<BrowseItem> &item, QObject *viewController)
{
    // When there is no options screen, which is the default, nothing is pushed.
    Screen *options = HubScreens::current().playOptions(item);
    if (!options)
        return;
    QSNavigationController *stack = nullptr;
    // The options go onto the caller's own stack: the caller itself if it is a stack, else the
    // nearest stack above it. A caller that is not a Screen, or a screen on no stack, falls back
    // to the main stack.
    if (auto *screen = qobject_cast<Screen *>(viewController)) {
        stack = qobject_cast<QSNavigationController *>(screen);
        if (!stack)
            stack = screen->ancestorScreen<QSNavigationController>();
    }
    if (!stack)
        stack = HubController::sharedInstance().mainNavController();
    // Visibility 1 records and shows the bar for the options screen.
    stack->pushViewController(options, true, 1);
}

void HubMovieScreens::askForText(const QString &title, const QString &message, const QString &text,
                                 const QString &cancelTitle, const QString &acceptTitle,
                                 std::function<void(const QString &)> accepted)
{
    // The cancel title comes first, so the accept button is index 1 in the click handler below.
    auto *alert = new AlertView(title, message, {cancelTitle, acceptTitle}, 0, Window::keyWindow());
    alert->setStyle(AlertView::Style::PlainTextInput);
    // With no window to show in, the alert is deleted later and accepted is never called.
    if (!alert->showAlert(true)) {
        QSLogError("no window to ask for text: %@", title);
        alert->deleteLater();
        return;
    }
    // The field exists once the alert is built for the screen.
    QPointer<QLineEdit> field = alert->textFieldAtIndex(0);
    if (field) {
        // The given text is both the starting value and the placeholder, so it stays visible as a
        // hint after the field is cleared.
        field->setPlaceholderText(text);
        field->setText(text);
        field->setClearButtonEnabled(true);
    }
    // Only the accept button calls back, with the field's text at the moment of the click; cancel
    // does nothing.
    alert->setClickHandler([field, accepted = std::move(accepted)](int index) {
        if (index == 1 && accepted)
            accepted(field ? field->text() : QString());
    });
}
