// The state the windows and the workers of one Program share.
//
// Flags are atomics; texts are published whole (see Published), so a worker
// replacing `searchBaseUrl` while the GUI thread reads it is safe. The listed
// search page is no shared state: the result list's model holds it, on the
// GUI thread. Texts are GBK.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "gui/published.h"
#include "core/site/site_scraper.h"
#include "core/text/text_ops.h"

namespace lumvar::gui {

// A site as a search used it: the prepared definition (null: the built-in
// site, at searchBaseUrl) and the address that answered, against which its
// site-relative detail addresses resolve.
struct SiteInUse {
    std::shared_ptr<const site::SiteScraper> scraper;
    std::string address;
};

struct SharedState {
    Published<std::string> searchBaseUrl;
    // The site the next search goes to (the drop-down's choice); null: the
    // built-in site. Replaced whole when the user picks another.
    Published<std::shared_ptr<const site::SiteScraper>> site;
    // The site of the listed results, and of the result chosen last: a link
    // window reads its result's site, not whatever is chosen later.
    Published<SiteInUse> listedSite;
    Published<SiteInUse> detailSite;
    std::atomic<bool> searchFinished{false};
    std::atomic<bool> keywordBoxCleared{false};
    Published<std::string> buildDate;
    Published<std::string> detailUrl;
    // Bumped by every accepted search; the outcome of a search whose number
    // is no longer the newest is dropped (applySearchResult).
    std::atomic<std::uint64_t> searchGeneration{0};
};

}  // namespace lumvar::gui
