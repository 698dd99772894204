// What the scraping measurements share: checking a scrape against what the
// page generator put in, and the memmem baseline they are compared with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bench/scrape/site_pages.h"
#include "core/site/site_scraper.h"

namespace lumvar::bench {

// The empty text when scrapeSearchPage / scrapeDetailPage cut exactly the
// generated rows or links out of the page; otherwise the first difference.
[[nodiscard]] std::string checkSearchScrape(const GeneratedSearchPage& page);
// The same for a site's scrape of a page in its markup.
[[nodiscard]] std::string checkSearchScrape(const GeneratedSearchPage& page, const site::SiteScraper& site);
[[nodiscard]] std::string checkDetailScrape(const GeneratedDetailPage& page);

// The marker memmem counts over a page of this kind: the search page's entry
// end, the detail page's link start (one per link, the densest marker).
[[nodiscard]] std::string_view memmemMarkerOf(PageKind kind);

// Non-overlapping occurrences of `marker` in `text`, found with memmem.
[[nodiscard]] std::size_t countWithMemmem(std::string_view text, std::string_view marker);

}  // namespace lumvar::bench
