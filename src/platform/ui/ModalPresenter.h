#pragma once

#include "platform/ui/ScreenPresenter.h"

#include <QHash>
#include <QPointer>

class QWidget;
class Screen;
class View;

// Presents screens over a window: on a phone-sized window the screen covers the window and slides
// up from the bottom; on a tablet-sized one it is a centred sheet (its preferred content size, else
// 540 x 620 points) over a dimmed window. Presentations stack: a presented screen may present
// another. Main thread only.
class ModalPresenter final : public ScreenPresenter
{
public:
    explicit ModalPresenter(QWidget *host);
    ~ModalPresenter() override;

    QWidget *host() const { return host_; }
    void present(Screen *presenting, Screen *screen, bool animated, std::function<void()> completion) override;
    void dismiss(Screen *presenting, bool animated, std::function<void()> completion) override;

    // The layer holding a presented screen (for tests): null when it is not presented here.
    QWidget *layerFor(Screen *screen) const;

    static constexpr int sheetWidth = 540;
    static constexpr int sheetHeight = 620;

private:
    static void giveKeysBack(Screen *presenting);

    QPointer<QWidget> host_;
    QHash<Screen *, QPointer<View>> layers_;
};
