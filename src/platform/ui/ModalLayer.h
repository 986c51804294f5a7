#pragma once

#include "platform/ui/Overlay.h"

class Screen;

// The layer the modal presenter puts over a window for one presented screen: the screen's view
// fills it (phone) or sits centred on a dimmed backdrop (sheet), and follows the window's size.
class ModalLayer final : public Overlay
{
    Q_OBJECT
public:
    ModalLayer(QWidget *host, Screen *screen, bool sheet);
    ~ModalLayer() override;

    Screen *screen() const { return screen_; }
    bool isSheet() const { return sheet_; }
    // Where the screen's view sits when fully shown.
    QRect contentFrame() const;
    // Where it starts (and ends) when sliding: just below the layer.
    QRect offscreenFrame() const;

protected:
    void hostResized() override;
    // In the presented screen's view, whose containers hear its keys (Escape).
    QWidget *focusHome() override;

private:
    QPointer<Screen> screen_;
    bool sheet_;
};
