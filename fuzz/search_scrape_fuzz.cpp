// The search page scrape on any page: the one-pass field walk over the
// scrape's one copy of the regions against the rules of search/site_markup.h
// written out with the extraction models (region, chunks at every entry end,
// each field at its first markers), and the row-by-row walk against the scrape.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/models.h"
#include "core/site/search_rules.h"
#include "core/site/site_markup.h"
#include "core/site/site_scraper.h"

using namespace lumvar;
using namespace lumvar::fuzz;
using namespace lumvar::site::markup;

namespace {

// A markup of other markers, with the field order and first bytes of its own.
site::SiteDefinition otherMarkup() {
    site::SiteDefinition other;
    other.results.region = {"<ol id=\"hits\">", "<div class=\"pager\">"};
    other.results.entryEnd = "</li>";
    other.results.fields = {site::Between{" class=t>", "</a>"}, site::Between{"<em>", "</em>"},
                            site::Between{"[res]", "[/res]"}, site::Between{"<time>", "</time>"},
                            site::Between{"<a href=", " class=t>"}};
    return other;
}

// Scrapes of one page by two walks of one definition agree in every piece.
bool sameScrape(const site::SearchPage& a, const site::SearchPage& b) {
    return a.found == b.found &&
           std::equal(a.regions.begin(), a.regions.end(), b.regions.begin(), b.regions.end()) &&
           std::equal(a.chunks.begin(), a.chunks.end(), b.chunks.begin(), b.chunks.end()) && a.rows == b.rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    const site::SearchPage scraped = site::scrapeSearchPage(page);

    const bool found = modelFind(page, kUpdateTime, 1, false) != -1;
    LUMVAR_FUZZ_CHECK(scraped.found == found);
    std::vector<std::string> regions;
    if (found) regions = modelExtractAll(page, kResultRegion.start, kResultRegion.end, false, 0, 0);
    LUMVAR_FUZZ_CHECK(
        std::equal(scraped.regions.begin(), scraped.regions.end(), regions.begin(), regions.end()));
    std::vector<std::string> chunks;
    if (!regions.empty()) chunks = modelSplit(regions.front(), kEntryEnd, std::nullopt);
    LUMVAR_FUZZ_CHECK(std::equal(scraped.chunks.begin(), scraped.chunks.end(), chunks.begin(), chunks.end()));
    LUMVAR_FUZZ_CHECK(scraped.rows.size() == (chunks.empty() ? 0 : chunks.size() - 1));
    for (std::size_t i = 0; i < scraped.rows.size(); ++i) {
        const std::string& chunk = chunks[i];
        const site::SearchRow& row = scraped.rows[i];
        const std::string_view fields[] = {row.name, row.type, row.resource, row.time, row.detail};
        for (int k = 0; k < kSearchFieldCount; ++k) {
            LUMVAR_FUZZ_CHECK(fields[k] == modelExtractFirst(chunk, kSearchFields[k].start,
                                                             kSearchFields[k].end, 1, false));
        }
        LUMVAR_FUZZ_CHECK(std::string(site::detailAddressOf(chunk)) == row.detail);
        LUMVAR_FUZZ_CHECK(site::scrapeSearchEntry(chunk) == row);
    }

    // Walked row by row, the page is read as a handed-over one is: up to its
    // first NUL byte.
    const site::SearchPage taken = site::scrapeSearchPage(std::string(page));
    std::size_t walked = 0;
    const site::RowWalk walk = site::forEachSearchRow(page, [&](const site::SearchRow& row) {
        LUMVAR_FUZZ_CHECK(walked < taken.rows.size() && row == taken.rows[walked]);
        ++walked;
        return true;
    });
    LUMVAR_FUZZ_CHECK(walk.rows == taken.rows.size() && walked == walk.rows);
    LUMVAR_FUZZ_CHECK(walk.found == (taken.found && !taken.regions.empty()));

    // The definitions compiled at load time read the page as the table's walk
    // and the reference rules do.
    static const site::SiteScraper builtInCompiled(site::builtInSite(), site::WalkChoice::Compiled);
    static const site::SiteScraper otherCompiled(otherMarkup(), site::WalkChoice::Compiled);
    static const site::SiteScraper otherReference(otherMarkup(), site::WalkChoice::Reference);
    LUMVAR_FUZZ_CHECK(sameScrape(builtInCompiled.scrapeSearchPage(std::string_view(page)), scraped));
    LUMVAR_FUZZ_CHECK(sameScrape(otherCompiled.scrapeSearchPage(std::string_view(page)),
                                 otherReference.scrapeSearchPage(std::string_view(page))));

    // A chunk on its own, as a double-click reads it, gives the same fields.
    if (!chunks.empty()) {
        const std::string& last = chunks.back();
        LUMVAR_FUZZ_CHECK(
            std::string(site::detailAddressOf(last)) ==
            modelExtractFirst(last, kSearchFields[kDetail].start, kSearchFields[kDetail].end, 1, false));
    }
    return 0;
}
