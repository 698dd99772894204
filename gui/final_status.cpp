/*
 * Shows a closing text in red on a label, at once or after a wait that a stop can cut short; the
 * delayed form asks its veto and shows the text inside one batch.
 */
#include "gui/final_status.h"

#include "gui/program.h"
#include "gui/window_ops.h"

namespace lumvar::gui {

void showFinalStatus(const QPointer<QLabel>& label, std::string_view text, std::string_view toolTip) {
    ops::batch([&] {
        ops::setText(label, text);
        ops::setToolTip(label, toolTip);
        ops::setTextColour(label, kRed);
    });
}

void showFinalStatusAfterDelay(const Program& program, const std::stop_token& stop,
                               const QPointer<QLabel>& label, std::string_view text,
                               const std::function<bool()>& stillWanted) {
    if (!pauseUnlessStopped(stop, program.timings.finalStatusDelay)) return;
    ops::batch([&] {
        // An empty function means no veto; calling it would throw.
        if (!stillWanted || stillWanted()) showFinalStatus(label, text);
    });
}

}  // namespace lumvar::gui
