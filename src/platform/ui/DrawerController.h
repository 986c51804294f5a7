#pragma once

#include "platform/ui/Screen.h"

#include <QPoint>
#include <QPointer>
#include <functional>

class BarButtonItem;
class View;

// A centre screen with a drawer screen on either side. Opening a side slides the centre over to
// uncover that drawer; while a drawer is open a transparent layer over the centre catches clicks
// (a click closes). Mouse drags on the centre or its navigation bar open and close the drawers as
// the gesture masks allow; Escape closes an open drawer; F10, the desktop's key for an
// application's main menu, opens the left drawer where a gesture may and closes it again. Main
// thread only.
class DrawerController : public Screen
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    enum class Side { None = 0, Left = 1, Right = 2 };
    enum OpenGesture : unsigned {
        OpenNone = 0,
        OpenPanningNavigationBar = 1 << 1,
        OpenPanningCenterView = 1 << 2,
        OpenBezelPanningCenterView = 1 << 3,
        OpenCustom = 1 << 4,
        OpenAll = OpenPanningNavigationBar | OpenPanningCenterView | OpenBezelPanningCenterView | OpenCustom,
    };
    enum CloseGesture : unsigned {
        CloseNone = 0,
        ClosePanningNavigationBar = 1 << 1,
        ClosePanningCenterView = 1 << 2,
        CloseBezelPanningCenterView = 1 << 3,
        CloseTapNavigationBar = 1 << 4,
        CloseTapCenterView = 1 << 5,
        ClosePanningDrawerView = 1 << 6,
        CloseCustom = 1 << 7,
        CloseAll = ClosePanningNavigationBar | ClosePanningCenterView | CloseBezelPanningCenterView
            | CloseTapNavigationBar | CloseTapCenterView | ClosePanningDrawerView | CloseCustom,
    };
    // What the centre takes while a drawer is open: nothing, everything, or only its bar.
    enum class CenterInteractionMode { None = 0, Full = 1, NavigationBarOnly = 2 };
    using Completion = std::function<void(bool finished)>;
    using GestureCompletion = std::function<void(DrawerController *drawer)>;

    explicit DrawerController(Screen *center, Screen *left = nullptr, Screen *right = nullptr,
                              QObject *parent = nullptr);
    ~DrawerController() override;

    Screen *centerViewController() const { return center_; }
    void setCenterViewController(Screen *screen);
    Screen *leftDrawerViewController() const { return left_; }
    void setLeftDrawerViewController(Screen *screen);
    Screen *rightDrawerViewController() const { return right_; }
    // Null takes the right drawer's screen out; the open side is unchanged.
    void setRightDrawerViewController(Screen *screen);

    Side openSide() const { return openSide_; }

    int maximumLeftDrawerWidth() const { return leftWidth_; }
    void setMaximumLeftDrawerWidth(int width);
    int maximumRightDrawerWidth() const { return rightWidth_; }
    void setMaximumRightDrawerWidth(int width);
    // The width a side's drawer is shown at: its maximum, narrowed to leave a strip of the centre.
    int visibleDrawerWidth(Side side) const;

    void openDrawerSide(Side side, bool animated, Completion completion = {});
    void closeDrawerAnimated(bool animated, Completion completion = {});
    // Closes the side when it is open, otherwise opens it.
    void toggleDrawerSide(Side side, bool animated, Completion completion = {});

    unsigned openDrawerGestureModeMask() const { return openMask_; }
    void setOpenDrawerGestureModeMask(unsigned mask) { openMask_ = mask; }
    unsigned closeDrawerGestureModeMask() const { return closeMask_; }
    void setCloseDrawerGestureModeMask(unsigned mask) { closeMask_ = mask; }
    // Runs after every drawer gesture (drag or click on the centre) has ended.
    void setGestureCompletionBlock(GestureCompletion block) { gestureCompletion_ = std::move(block); }
    CenterInteractionMode centerHiddenInteractionMode() const { return centerMode_; }
    void setCenterHiddenInteractionMode(CenterInteractionMode mode);

    // The three-line menu item whose action runs with the target.
    static BarButtonItem *menuButtonItem(QObject *target, std::function<void()> action, QObject *parent = nullptr);

    // Rotation answers; subclasses pass them on to a screen of theirs.
    virtual bool shouldAutorotate() const { return true; }
    virtual int supportedInterfaceOrientations() const { return 30; }

    // The layer over the centre while a drawer is open (for tests and the desktop's focus order).
    QWidget *centerOverlay() const;
    // The open drawer's key screen, else the centre's.
    Screen *keyScreen() override;

    static constexpr int defaultLeftWidth = 280;
    static constexpr double animationDuration = 0.25;

signals:
    void openSideChanged(DrawerController::Side oldSide, DrawerController::Side newSide);

protected:
    void loadView() override;
    QList<Screen *> appearingChildren() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Appeared, or appearing.
    bool onScreen() const;
    // A drawer open or sliding open: a click beside it or Escape closes it either way.
    bool isOpenOrOpening() const { return openSide_ != Side::None || openingSide_ != Side::None; }
    void setOpenSide(Side side);
    void placeScreen(Screen *screen, QWidget *holder);
    void layoutViews();
    void slideCenterTo(int x, bool animated, std::function<void(bool)> done);
    int centerX() const;
    bool isInNavigationBar(const QPoint &posInCenter) const;
    bool startDrag(QObject *watched, QEvent *event);
    void endDrag();
    void runGestureCompletion();
    // F10: the left drawer closes when open, opens when the open gestures allow; false when neither.
    bool toggleLeftFromKeyboard();
    void updateOverlay();
    // Where the keys go back to in the centre as a drawer closes; null when they stay put.
    QWidget *keysToGiveBack() const;
    void replaceScreen(QPointer<Screen> &slot, Screen *screen, QWidget *holder, bool showing);

    QPointer<Screen> center_;
    QPointer<Screen> left_;
    QPointer<Screen> right_;
    View *leftHolder_ = nullptr;
    View *rightHolder_ = nullptr;
    View *centerHolder_ = nullptr;
    View *overlay_ = nullptr;
    Side openSide_ = Side::None;
    // The side a slide is opening, until it ends.
    Side openingSide_ = Side::None;
    int leftWidth_ = defaultLeftWidth;
    int rightWidth_ = defaultLeftWidth;
    unsigned openMask_ = OpenNone;
    unsigned closeMask_ = CloseNone;
    GestureCompletion gestureCompletion_;
    CenterInteractionMode centerMode_ = CenterInteractionMode::NavigationBarOnly;
    quint64 slide_ = 0;
    // Drag state: pressed at pressPos with the centre at pressX; dragging once past the slop.
    bool pressed_ = false;
    bool dragging_ = false;
    bool pressInBar_ = false;
    QPoint pressPos_;
    int pressX_ = 0;
};
