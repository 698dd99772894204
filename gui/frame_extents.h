// The frame a window manager has put around a top-level window.
//
// On X11 this is read fresh from the window's _NET_FRAME_EXTENTS property,
// which every EWMH window manager sets once it has framed the window: Qt keeps
// its own copy and refreshes it only on a configure event, so a window
// manager that frames a window without moving it leaves Qt's copy empty.
// Elsewhere, and on X11 before the property is set, it is what Qt knows.
// GUI thread only.
#pragma once

#include <QMargins>

class QWidget;

namespace lumvar::gui {

[[nodiscard]] QMargins frameExtents(const QWidget& window);

}  // namespace lumvar::gui
