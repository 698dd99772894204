// loadLinkPage: the worker that fills one LinkWindow.
#include "gui/final_status.h"
#include "gui/gui_thread.h"
#include "gui/indicator.h"
#include "gui/link_window.h"
#include "gui/program.h"
#include "gui/status_texts.h"
#include "core/site/link_flow.h"

namespace lumvar::gui {

LinkListing loadLinkListing(std::string_view address, net::Session& session, const site::SiteScraper* site) {
    site::LinkPage fetched = site != nullptr ? site::fetchLinkPage(session, *site, address)
                                             : site::fetchLinkPage(session, address);
    LinkListing listing{fetched.request, nullptr};
    if (!fetched.request.failed()) {
        listing.rows = std::make_shared<const LinkRows>(linkRowsOf(std::move(fetched.page), site));
    }
    return listing;
}

void loadLinkPage(Program& program, const std::stop_token& stop, const LinkWindowControls& controls,
                  const std::string& address, const QPointer<QLabel>& mainStatusLabel,
                  const std::shared_ptr<const site::SiteScraper>& site) {
    program.startWorker([&program, mainStatusLabel](const std::stop_token& indicatorStop) {
        animateSearchStatus(program, indicatorStop, mainStatusLabel);
    });

    LinkListing listing = loadLinkListing(address, program.session, site.get());
    if (listing.request.failed()) {
        showFinalStatus(controls.linkStatusLabel, failureStatusText(listing.request, false),
                        failureTooltipText(listing.request));
        return;
    }
    if (!pauseUnlessStopped(stop, program.timings.pageSettle)) return;

    // The GUI thread shows the rows in one step (the model takes them whole);
    // a window closed meanwhile drops them, and they are released here.
    // Shown in several steps, the views' bookkeeping (a header section a
    // row, grown step by step) costs more memory and about as long a step.
    bool shown = false;
    runOnGui([&] {
        if (!controls.linkList) return;
        controls.linkList->linkModel()->setRows(listing.rows);
        shown = true;
    });
    if (!shown) return;
    // The downloads the list shows, each once.
    const int count = listing.rows->shownLinks();
    listing.rows.reset();

    showFinalStatusAfterDelay(program, stop, controls.linkStatusLabel,
                              countStatusText(count, listing.request.pageCut));
}

}  // namespace lumvar::gui
