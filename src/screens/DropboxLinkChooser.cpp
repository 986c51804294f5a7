/*
 * Lets the user open a Dropbox file by pasting its shared link into a text-input alert.
 * openChooserForLinkType finds a window, shows the alert and calls completion with either one
 * result parsed from the link or an empty list. The empty list covers cancel, a bad link and
 * having no window. The other methods dismiss the presenting screen, find the top view, play a
 * movie in the VLC player and open the sharing page through settable closures.
 */
#include "screens/DropboxLinkChooser.h"

#include "foundation/QSBlockAlertView.h"
#include "library/downloads/DropboxLink.h"
#include "library/movies/MovieScreens.h"
#include "platform/Logger.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QWidget>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DropboxLinkChooser", text);
}

// Tries the given screen's own window first, then the active window, then the first visible
// top-level widget; returns null if there is none.
QWidget *windowFor(QObject *screen)
{
    if (auto *widget = qobject_cast<QWidget *>(screen))
        return widget->window();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

void DropboxLinkChooser::openChooserForLinkType(QObject *screen, Completion completion)
{
    QWidget *window = windowFor(screen);
    if (!window) {
        completion({});
        return;
    }
    auto *alert = new AlertView(tr("Open from Dropbox"),
                                tr("Paste the file's shared link from Dropbox, or any https link to one movie file."),
                                {tr("Cancel"), tr("Open")}, 0, window);
    alert->setStyle(AlertView::Style::PlainTextInput);
    if (QLineEdit *field = alert->textFieldAtIndex(0))
        field->setPlaceholderText(QStringLiteral("https://www.dropbox.com/s/…/Movie.mp4"));
    // alert_ keeps the alert, while the click handler captures the raw pointer to read the text
    // field.
    alert_ = alert;
    alert->setClickHandler([alert, completion](int index) {
        const QString text = alert->textFieldAtIndex(0) ? alert->textFieldAtIndex(0)->text() : QString();
        // Index 0 is Cancel and 1 is Open, in the order the button titles were given.
        if (index != 1) {
            completion({});
            return;
        }
        const auto result = DropboxLink::chooserResultFromLink(text);
        // A link that cannot be parsed shows a separate error alert and still completes with an
        // empty list.
        if (!result) {
            QSBlockAlertView::alertWithTitle(tr("That is not a link to a file"),
                                             tr("Copy the file's link in Dropbox and paste it here."), tr("Ok"))
                ->show();
            completion({});
            return;
        }
        completion({*result});
    });
    // If the alert cannot be shown, it is deleted later and completion gets the empty list at
    // once.
    if (!alert->showAlert(true)) {
        alert->deleteLater();
        completion({});
    }
}

void DropboxLinkChooser::dismissScreen(QObject *screen, std::function<void()> then)
{
    // The presenting screen is a presented one (the folder browser in its own stack): its
    // presenter takes it, with the stack it sits in, off the screen before then runs.
    if (auto *presented = qobject_cast<Screen *>(screen)) {
        presented->dismissScreen(true, std::move(then));
        return;
    }
    if (then)
        then();
}

QWidget *DropboxLinkChooser::topScreenViewAfterClosingDrawers()
{
    // Without a topScreen_ closure this falls back to the active or first visible window.
    return topScreen_ ? topScreen_() : windowFor(nullptr);
}

void DropboxLinkChooser::playMovie(const std::shared_ptr<Movie> &movie)
{
    // With no current MovieScreens the movie is not played.
    if (MovieScreens *screens = MovieScreens::current())
        screens->showPlayer(MovieScreens::Player::Vlc, movie);
}

void DropboxLinkChooser::showSharingPage()
{
    // Does nothing unless a sharing-page closure is set.
    if (sharingPage_)
        sharingPage_();
}
