// The search page scrape on any page: the one-pass field walk over the
// scrape's one copy of the regions against the rules written out with the
// extraction models (region, chunks at every "</ol>", each field at its first
// markers).
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/models.h"
#include "search/search_rules.h"
#include "text/gbk_literals.h"

using namespace lumvar;
using namespace lumvar::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    const SearchPage scraped = scrapeSearchPage(page);

    const bool found = modelFind(page, gbk::kUpdateTimeMarker, 1, false) != -1;
    LUMVAR_FUZZ_CHECK(scraped.found == found);
    std::vector<std::string> regions;
    if (found) regions = modelExtractAll(page, gbk::kUpdateTimeMarker, "<div id=\"xinxii\">", false, 0, 0);
    LUMVAR_FUZZ_CHECK(std::equal(scraped.regions.begin(), scraped.regions.end(), regions.begin(), regions.end()));
    std::vector<std::string> chunks;
    if (!regions.empty()) chunks = modelSplit(regions.front(), "</ol>", std::nullopt);
    LUMVAR_FUZZ_CHECK(std::equal(scraped.chunks.begin(), scraped.chunks.end(), chunks.begin(), chunks.end()));
    LUMVAR_FUZZ_CHECK(scraped.rows.size() == (chunks.empty() ? 0 : chunks.size() - 1));
    for (std::size_t i = 0; i < scraped.rows.size(); ++i) {
        const std::string& chunk = chunks[i];
        const SearchRow& row = scraped.rows[i];
        LUMVAR_FUZZ_CHECK(row.name == modelExtractFirst(chunk, "/\">", "</a>", 1, false));
        LUMVAR_FUZZ_CHECK(row.type == modelExtractFirst(chunk, "<b>", "</b>", 1, false));
        LUMVAR_FUZZ_CHECK(row.resource == modelExtractFirst(chunk, "<span>", "</span>", 1, false));
        LUMVAR_FUZZ_CHECK(row.time == modelExtractFirst(chunk, "<strong>", "</strong>", 1, false));
        LUMVAR_FUZZ_CHECK(row.detail == modelExtractFirst(chunk, "<a href=\"", "/\">", 1, false));
        LUMVAR_FUZZ_CHECK(std::string(detailAddressOf(chunk)) == row.detail);
        LUMVAR_FUZZ_CHECK(scrapeSearchEntry(chunk) == row);
    }

    // A chunk on its own, as a double-click reads it, gives the same fields.
    if (!chunks.empty()) {
        const std::string& last = chunks.back();
        LUMVAR_FUZZ_CHECK(std::string(detailAddressOf(last)) ==
                          modelExtractFirst(last, "<a href=\"", "/\">", 1, false));
    }
    return 0;
}
