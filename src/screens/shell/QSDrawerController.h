#pragma once

#include "platform/ui/DrawerController.h"

// The drawer container of the drawer root: its rotation follows the top screen of the main stack
// (the central access factory's navController), whatever a drawer shows.
class QSDrawerController final : public DrawerController
{
    Q_OBJECT
public:
    using DrawerController::DrawerController;

    // The top screen of the main stack; null without one.
    Screen *topViewContoller() const;
    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const;
};
