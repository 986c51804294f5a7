#pragma once

class QSNavigationController;

// A screen that is told, just before it is presented modally, which stack wraps it (null when
// it is presented on its own). Every screen presented through QSNavigationController adopts it.
class QSCanPresentModally
{
public:
    virtual ~QSCanPresentModally() = default;
    virtual void qsWillPresentModallyWithNavController(QSNavigationController *navController) = 0;
};
