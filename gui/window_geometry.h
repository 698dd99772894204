// Placing a top-level window: outer size (frame included) and centred on the
// screen, as whole pixels.
#pragma once

class QWidget;

namespace lumvar::gui {

// Gives `window` the outer size width × height, or the size its layout needs
// where that is more, and puts it at the centre of its screen: its frame's
// top-left corner at ((screen width - outer width) / 2, (screen height -
// outer height) / 2). The window stays inside the screen's available area
// (without panels): one larger gives up room down to its minimum size, and
// one that would cross a panel is centred in the free area instead. A window
// whose minimum and maximum sizes agree (a fixed size) keeps that property at
// its new size.
//
// Call once the window is shown. A window manager adds its frame only after
// the window is mapped, so until then the frame counts as nothing; the
// placement is made again, once, as soon as a frame shows up.
void placeCentred(QWidget& window, int outerWidth, int outerHeight);

}  // namespace lumvar::gui
