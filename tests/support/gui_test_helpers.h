// Helpers for tests that drive real widgets offscreen.
#pragma once

#include <QLabel>
#include <QMessageBox>

#include <functional>
#include <ostream>
#include <string>

#include "gui/timings.h"
#include "gui/window_ops.h"

namespace lumvar {

// gtest's printout of a colour in a failed expectation.
void PrintTo(const gui::Colour& colour, std::ostream* out);

}  // namespace lumvar

namespace lumvar::testing {

// How long a test waits for a window to be shown or made active: Qt's own
// 5 s runs out on a loaded machine under a real X server and window manager.
inline constexpr int kWindowWaitMs = 30000;

// Processes events until `condition` holds or `timeoutMs` passes.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

// The first visible message box, waiting up to `timeoutMs` for one to show.
QMessageBox* waitForMessageBox(int timeoutMs = 10000);

// Every visible message box now.
int visibleMessageBoxCount();

struct MessageSeen {
    std::string text;   // GBK
    std::string title;  // GBK
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
};
// Records and presses OK on the next message box to show, from a timer, so a
// test can call something that blocks in a modal box.
void dismissNextMessageBox(MessageSeen* seen = nullptr, int timeoutMs = 10000);

// A label's text and colour as the program sets them.
std::string gbkTextOf(const QLabel* label);
gui::Colour colourOf(const QLabel* label);

// The program's delays cut to a few milliseconds, for tests that run every
// path without sleeping through the real ones.
[[nodiscard]] gui::Timings fastTimings();

}  // namespace lumvar::testing
