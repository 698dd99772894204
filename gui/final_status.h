// The red final status both windows end with.
#pragma once

#include <QLabel>
#include <QPointer>

#include <functional>
#include <stop_token>
#include <string_view>

namespace lumvar::gui {

class Program;

// Sets `text` (GBK) in red, and `toolTip` (GBK; empty: none) as the label's
// tooltip, so an earlier failure's reason never outlives it. Any thread,
// through the window operations.
void showFinalStatus(const QPointer<QLabel>& label, std::string_view text, std::string_view toolTip = {});

// Waits the program's final-status delay, then shows `text` as above, in one
// GUI step with `stillWanted` (when given), so a newer search can veto it.
// Nothing when a stop ends the wait. Worker thread.
void showFinalStatusAfterDelay(const Program& program, const std::stop_token& stop,
                               const QPointer<QLabel>& label, std::string_view text,
                               const std::function<bool()>& stillWanted = {});

}  // namespace lumvar::gui
