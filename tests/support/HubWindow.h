#pragma once

#include <QSize>

// The application's window as the screen tests show it: at `size`, with the hub's drawer as its
// root screen, as the shell starts.
namespace HubWindow {
// False when the window was not exposed in time.
bool show(const QSize &size);
} // namespace HubWindow
