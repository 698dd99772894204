// loadLinkPage: the worker that fills one LinkWindow.
#include "gui/program.h"
#include "gui/row_batch.h"
#include "gui/window_ops.h"
#include "core/site/link_flow.h"
#include "gui/link_window.h"
#include "gui/final_status.h"
#include "gui/indicator.h"
#include "gui/status_texts.h"

namespace lumvar {

void loadLinkPage(Program& program, const std::stop_token& stop, const LinkWindowControls& controls,
                  const QPointer<QLabel>& mainStatusLabel) {
    program.startWorker([&program, mainStatusLabel](const std::stop_token& indicatorStop) {
        animateSearchStatus(program, indicatorStop, mainStatusLabel);
    });

    const SharedState& state = program.state;
    const std::string address = resolveDetailAddress(state.detailUrl.get(), state.searchBaseUrl.get());
    const LinkOutcome outcome = fetchLinks(program.session, address);
    if (outcome.request.failed()) {
        showFinalStatus(controls.linkStatusLabel, failureStatusText(outcome.request, false),
                        failureTooltipText(outcome.request));
        return;
    }
    if (!pauseUnlessStopped(stop, program.timings.pageSettle)) return;

    // Rows go over in batches that fit a frame; a separator is a row of
    // empty cells.
    RowBatch batch;
    const auto handOver = [&] {
        const bool windowOpen = ops::appendRows(controls.linkList, batch.rows()) >= 0;
        batch.clear();
        return windowOpen;  // closed: nothing left to show
    };
    for (const LinkRow& link : numberedLinkRows(outcome.blocks)) {
        if (stop.stop_requested()) return;
        ListRow row = link.separator ? ListRow(3)
                                     : ListRow{numberToText(link.number), std::string(link.title),
                                               std::string(link.link)};
        if (batch.add(std::move(row)) && !handOver()) return;
    }
    if (!batch.empty() && !handOver()) return;

    showFinalStatusAfterDelay(program, stop, controls.linkStatusLabel,
                              countStatusText(linkCount(outcome.blocks), outcome.request.pageCut));
}

}  // namespace lumvar
