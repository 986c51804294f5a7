#pragma once

#include "player/overlay/GestureMap.h"
#include "screens/shell/QSCanPresentModally.h"
#include "screens/shell/QSRotatingVC.h"

#include <QPointer>
#include <memory>

class BarButtonItem;
class ClassyTable;

// The list of the player's gestures with the action each runs. A tap on a gesture opens the
// action picker; coming back stores the choice in the synced map "QSGestureActions", keeping one
// of the two taps on "Show / hide controls" and offering the opposite action for the opposite
// swipe. The gesture codes and the map's operations come with the class. One instance for the
// process. Main thread only.
class GesturesViewController final : public QSRotatingVC, public QSCanPresentModally, public GestureMap
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static GesturesViewController *sharedInstance();
    static void resetForTesting();

    ClassyTable *table() const { return table_; }
    // The gesture whose action is being picked; 0 when none.
    int gestureToConfigure() const { return gestureToConfigure_; }

    void updateTable();
    // Opens the action picker for the gesture.
    void pickActionFor(int gesture);
    // Asks, then restores the default map.
    void reset();
    // Ends the modal presentation.
    void done();

    void qsWillPresentModallyWithNavController(QSNavigationController *navController) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    GesturesViewController();
    friend std::default_delete<GesturesViewController>;
    ~GesturesViewController() override;

    // Stores what the picker chose for the gesture being configured.
    void configureGesture();
    // A tap's action, keeping "Show / hide controls" on one of the two taps.
    void addTapAction(int action, int tap);
    // Offers the paired action for the paired swipe.
    void offerAction(int action, int gesture);

    ClassyTable *table_ = nullptr;
    int gestureToConfigure_ = 0;
    // The stack wrapping the screen while it is presented modally.
    QPointer<QSNavigationController> modalNav_;
};
