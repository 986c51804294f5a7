#pragma once

#include "library/downloads/DropboxChooser.h"
#include "platform/ui/AlertView.h"

#include <QPointer>
#include <functional>

// The Dropbox chooser of this desktop: there is no Dropbox file picker, so an alert asks for a
// Dropbox shared link (or any http or https link to one file) and hands over its direct form with
// the file's name. The shell installs it at start-up and fills in the drawer root's parts (the top
// screen, the stream player, the sharing page). Main thread only.
class DropboxLinkChooser final : public DropboxChooser
{
public:
    DropboxLinkChooser() = default;

    void openChooserForLinkType(QObject *screen, Completion completion) override;
    void dismissScreen(QObject *screen, std::function<void()> then) override;
    QWidget *topScreenViewAfterClosingDrawers() override;
    void playMovie(const std::shared_ptr<Movie> &movie) override;
    void showSharingPage() override;

    // The drawer root's parts; without them, the active window, the libvlc screen and a log line.
    void setTopScreenProvider(std::function<QWidget *()> provider) { topScreen_ = std::move(provider); }
    void setSharingPageShower(std::function<void()> shower) { sharingPage_ = std::move(shower); }
    // The alert asking for the link while it is up.
    AlertView *linkAlert() const { return alert_; }

private:
    std::function<QWidget *()> topScreen_;
    std::function<void()> sharingPage_;
    QPointer<AlertView> alert_;
};
