// loadLinkPage: the worker that fills one LinkWindow.
#include "app/pumping.h"
#include "app/shared_state.h"
#include "app/window_ops.h"
#include "links/detail_rules.h"
#include "links/link_window.h"
#include "net/http_request.h"
#include "net/url_parts.h"
#include "search/indicator.h"
#include "text/gbk_literals.h"

namespace lumvar {
namespace {

constexpr int kPageSettleMs = 1000;
constexpr int kFinalStatusDelayMs = 500;

}  // namespace

void loadLinkPage(const LinkWindowControls& controls, const QPointer<QLabel>& mainStatusLabel) {
    ops::startWorker([mainStatusLabel] { animateSearchStatus(mainStatusLabel); });

    const SharedState& state = sharedState();
    // A site-relative detail address is fetched from the search page's host.
    const std::string address = resolveSiteRelative(state.detailUrl.get(), state.searchBaseUrl.get());
    const Bytes reply = sendHttpRequest(address, net::Method::Get);
    const std::string page(bytesToText(reply));
    waitPumping(kPageSettleMs);

    int linkCount = 0;
    bool windowOpen = true;
    for (const DownloadBlock& block : scrapeDetailPage(page)) {
        pumpPendingInput();
        for (const LinkEntry& entry : block.links) {
            pumpPendingInput();
            ops::batch([&] {
                const int row = ops::appendRow(controls.linkList);
                windowOpen = row >= 0;
                if (!windowOpen) return;
                ops::setCellText(controls.linkList, row, 0, numberToText(row + 1));
                ops::setCellText(controls.linkList, row, 1, entry.title);
                ops::setCellText(controls.linkList, row, 2, entry.link);
                ops::appendText(controls.allLinksBox, concatText(entry.title, "  ", entry.link, "\r\n"));
            });
            if (!windowOpen) return;  // closed: nothing left to show
            ++linkCount;
        }
        ops::batch([&] {
            windowOpen = ops::appendRow(controls.linkList) >= 0;
            ops::appendText(controls.allLinksBox, "\r\n\r\n");
        });
        if (!windowOpen) return;
    }

    delayPumping(kFinalStatusDelayMs);
    const std::string status =
        concatText(gbk::kCountTextHead, numberToText(linkCount), gbk::kCountTextTail);
    ops::batch([&] {
        ops::setText(controls.linkStatusLabel, status);
        ops::setTextColour(controls.linkStatusLabel, kRed);
    });
}

}  // namespace lumvar
