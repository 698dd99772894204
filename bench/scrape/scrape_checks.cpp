/*
 * Compares a scrape of a generated page with the rows or links the generator recorded, and reports
 * the first difference as text. Counts are compared before contents, so the loops can index both
 * lists with one counter. The other half counts a fixed marker per page kind with memmem.
 */
#include "bench/scrape/scrape_checks.h"

#include <cstring>
#include <vector>

#include "core/site/detail_rules.h"
#include "core/site/search_rules.h"

namespace lumvar::bench {

std::string checkSearchScrape(const GeneratedSearchPage& page) {
    return checkSearchScrape(page, site::SiteScraper::builtIn());
}

std::string checkSearchScrape(const GeneratedSearchPage& page, const site::SiteScraper& site) {
    const site::SearchPage scraped = site.scrapeSearchPage(page.html);
    // A page without the marker is told apart from one whose list was found but holds no rows,
    // which the count check below reports.
    if (!scraped.found) return "no result marker found";
    if (scraped.rows.size() != page.rows.size()) {
        return std::to_string(scraped.rows.size()) + " rows instead of " + std::to_string(page.rows.size());
    }
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
        const site::SearchRow& got = scraped.rows[i];
        const ExpectedRow& want = page.rows[i];
        if (got.name != want.name || got.type != want.type || got.resource != want.resource ||
            got.time != want.time || got.detail != want.detail) {
            return "row " + std::to_string(i + 1) + " differs";
        }
    }
    return {};
}

std::string checkDetailScrape(const GeneratedDetailPage& page) {
    const std::vector<site::DownloadBlock> scraped = site::scrapeDetailPage(page.html);
    if (scraped.size() != page.blocks.size()) {
        return std::to_string(scraped.size()) + " blocks instead of " + std::to_string(page.blocks.size());
    }
    for (std::size_t b = 0; b < scraped.size(); ++b) {
        const auto& got = scraped[b].links;
        const auto& want = page.blocks[b];
        // Checked per block, so a link put into the wrong block is noticed even when the page's
        // total is right.
        if (got.size() != want.size()) {
            return "block " + std::to_string(b + 1) + " has " + std::to_string(got.size()) +
                   " links instead of " + std::to_string(want.size());
        }
        for (std::size_t j = 0; j < got.size(); ++j) {
            if (got[j].title != want[j].title || got[j].link != want[j].link) {
                return "block " + std::to_string(b + 1) + " link " + std::to_string(j + 1) + " differs";
            }
        }
    }
    return {};
}

std::string_view memmemMarkerOf(PageKind kind) {
    return kind == PageKind::search ? std::string_view("</ol>") : std::string_view("href=\"");
}

std::size_t countWithMemmem(std::string_view text, std::string_view marker) {
    std::size_t count = 0;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (const void* hit = memmem(at, static_cast<std::size_t>(end - at), marker.data(), marker.size())) {
        ++count;
        // Stepping over the whole hit keeps matches from overlapping: "aa" in "aaaa" counts 2, not
        // 3. The marker must not be empty, or the step would be zero.
        at = static_cast<const char*>(hit) + marker.size();
    }
    return count;
}

}  // namespace lumvar::bench
