#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class Movie;
class QObject;
class QWidget;

// One file the chooser picked: its name and its direct download link.
struct DBChooserResult
{
    QString name;
    QUrl link;
};

// The Dropbox file chooser and the shell's part of the import: the screens layer installs one at
// start-up (a chooser that asks for a shared link on this desktop). Without one, a pick is logged
// and nothing happens. Main thread only.
class DropboxChooser
{
public:
    using Completion = std::function<void(const QList<DBChooserResult> &results)>;
    virtual ~DropboxChooser() = default;

    // Lets the user choose one file from screen; completion gets the choice (none when cancelled).
    virtual void openChooserForLinkType(QObject *screen, Completion completion) = 0;
    // Dismisses the presenting screen (animated), then runs then.
    virtual void dismissScreen(QObject *screen, std::function<void()> then) = 0;
    // Closes drawers and popovers and answers the top screen of the main stack, for a sheet.
    virtual QWidget *topScreenViewAfterClosingDrawers() = 0;
    // Plays a stream on the libvlc player screen.
    virtual void playMovie(const std::shared_ptr<Movie> &movie) = 0;
    // The page on opening files from other applications.
    virtual void showSharingPage() = 0;

    // Null when none is installed.
    static DropboxChooser *current();
    static void install(DropboxChooser *chooser); // nullptr uninstalls
};
