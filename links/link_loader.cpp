// loadLinkPage: the worker that fills one LinkWindow.
#include "app/program.h"
#include "app/window_ops.h"
#include "links/link_flow.h"
#include "links/link_window.h"
#include "search/final_status.h"
#include "search/indicator.h"
#include "search/status_texts.h"

namespace lumvar {

void loadLinkPage(Program& program, const std::stop_token& stop, const LinkWindowControls& controls,
                  const QPointer<QLabel>& mainStatusLabel) {
    // The indicator gets a worker of its own, so it can run while this one waits for the page. The
    // label is captured by value because that worker may still run after this function has
    // returned.
    program.startWorker([&program, mainStatusLabel](const std::stop_token& indicatorStop) {
        animateSearchStatus(program, indicatorStop, mainStatusLabel);
    });

    const SharedState& state = program.state;
    const std::string address = resolveDetailAddress(state.detailUrl.get(), state.searchBaseUrl.get());
    const LinkOutcome outcome = fetchLinks(address, program.transport);
    if (outcome.request.failed()) {
        showFinalStatus(controls.linkStatusLabel, failureStatusText(outcome.request, false));
        return;
    }
    // The pause gives false when the window's stop was requested meanwhile; no row is added then.
    if (!pauseUnlessStopped(stop, program.timings.pageSettle)) return;

    for (const LinkRow& link : numberedLinkRows(outcome.blocks)) {
        if (stop.stop_requested()) return;
        bool windowOpen = true;
        // Appending the row and filling its cells form one step, so `row` cannot go stale in
        // between. The batch has been applied when it returns, which is why `windowOpen` can be
        // read right after it. A separator keeps its appended row with empty cells.
        ops::batch([&] {
            const int row = ops::appendRow(controls.linkList);
            windowOpen = row >= 0;
            if (!windowOpen || link.separator) return;
            ops::setCellText(controls.linkList, row, 0, numberToText(link.number));
            ops::setCellText(controls.linkList, row, 1, link.title);
            ops::setCellText(controls.linkList, row, 2, link.link);
        });
        if (!windowOpen) return;  // closed: nothing left to show
    }

    showFinalStatusAfterDelay(program, stop, controls.linkStatusLabel,
                              countStatusText(linkCount(outcome.blocks)));
}

}  // namespace lumvar
