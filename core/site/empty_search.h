// Why a search listed no rows, told from the prepared site, the request's
// outcome and the page: so that a definition whose site has changed, or that
// silently gets the site's front page, never reads as "nothing found". The
// windows and the command line word the reasons. No Qt.
//
// The page is the reply as scraped: GBK bytes, converted from the site's
// encoding (site_request.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/site/request_outcome.h"
#include "core/site/site_scraper.h"

namespace lumvar::site {

enum class EmptySearch {
    Listed,         // the page lists rows after all
    NothingFound,   // the site's no-results text, or a region without entries
    MarkerMissing,  // the page lacks one of the definition's markers (`marker`)
    Challenge,      // a challenge or block page (its markers; 403, 429 or 503)
    WrongEncoding,  // the page is in another encoding than the definition's
    RequestFailed,  // no page: no reply, an HTTP error, a timeout, ...
};

struct EmptySearchReason {
    EmptySearch kind = EmptySearch::Listed;
    // For MarkerMissing: "region start", "region end", "entry end" or a
    // field's start ("name start", site_marker_names.h); else empty.
    std::string marker;

    friend bool operator==(const EmptySearchReason&, const EmptySearchReason&) = default;
};

// Texts of common challenge and block pages, looked for beside the site's own.
[[nodiscard]] const std::vector<std::string_view>& commonChallengeMarkers();

[[nodiscard]] EmptySearchReason explainEmptySearch(const SiteScraper& site, const RequestOutcome& outcome,
                                                   std::string_view page);

}  // namespace lumvar::site
