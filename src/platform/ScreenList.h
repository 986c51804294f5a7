#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

class QScreen;

// The screens the application may show on: the desktop's, or a list a test sets in their place
// (the offscreen platform cannot unplug a screen). Announces every change of the list. Main
// thread only.
class ScreenList final : public QObject
{
    Q_OBJECT
public:
    static ScreenList &sharedInstance();
    // Test-only: the next sharedInstance() is made afresh (with the desktop's screens).
    static void resetForTesting();

    // The primary screen first where it is listed; empty without a GUI application.
    QList<QScreen *> screens() const;
    // The main screen: the desktop's primary screen.
    QScreen *primaryScreen() const;

    // Test-only: these screens in place of the desktop's; the change is announced.
    void setScreens(const QList<QScreen *> &screens);
    // Test-only: the desktop's screens again; the change is announced.
    void useDesktopScreens();

Q_SIGNALS:
    // A screen came or went.
    void screensChanged();

private:
    ScreenList();

    std::optional<QList<QPointer<QScreen>>> override_;
};
