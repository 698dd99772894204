// Placing a top-level window: outer size (frame included) and centred on the
// screen, as whole pixels.
#pragma once

class QWidget;

namespace lumvar {

// Gives `window` the outer size width × height and puts its top-left corner at
// ((screen width - width) / 2, (screen height - height) / 2). Call once the
// window is shown, when the frame's size is known; before that the frame is
// taken as nothing.
void placeCentred(QWidget& window, int outerWidth, int outerHeight);

}  // namespace lumvar
