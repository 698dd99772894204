// The search page's scraping rules: where the result region, the entries and
// their fields stand in the film site's search reply. Pure functions of the
// page text, no Qt, shared by the window, the command line and the benchmarks.
//
// The page is GBK bytes (a reply body up to its first NUL byte). The rules and
// their markers are written out in search/site_markup.h: in short, the region
// is the text between the first "更新时间" and the next "<div id="xinxii">",
// found regardless of ASCII letter case and trimmed; every entry in it ends
// with "</ol>", and the text after the last "</ol>" is no entry. A field is
// the bytes between the first occurrence of its start marker and the next end
// marker after it, untrimmed and undecoded; a missing marker gives "".
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/text_ops.h"

namespace lumvar::site {

// Every field is a view into the bytes of the SearchPage it came from (or,
// from scrapeSearchEntry, into the chunk it was given).
struct SearchRow {
    std::string_view name;
    std::string_view type;
    std::string_view resource;
    std::string_view time;
    std::string_view detail;  // the entry's detail address, without its last '/'

    friend bool operator==(const SearchRow&, const SearchRow&) = default;
};

// A scraped page holds its bytes and views into them: one copy of its result
// regions, or the whole page when it was handed over. The page's text need not
// outlive it, and a move or a copy of it keeps every view valid (the bytes
// live in one heap block, shared by copies).
struct SearchPage {
    // The page holds "更新时间" (letter case significant); without it the page
    // has no results and nothing else is filled.
    bool found = false;
    // Every result region of the page; only the first is used. Empty when the
    // page names "更新时间" but no region follows it.
    text::TextViews regions;
    // The first region split at every "</ol>": item i is the text of entry i,
    // the last item the tail after the last "</ol>". Empty without a region.
    text::TextViews chunks;
    // One row per chunk except the last (none when scraped with EntryRows::Left).
    std::vector<SearchRow> rows;
    // The regions' bytes, one after the other: what every view above points into.
    std::shared_ptr<const char[]> bytes;
};

// Whether a scrape also cuts every entry's row, or leaves `rows` empty for a
// reader that cuts an entry when it needs it (scrapeSearchEntry on its chunk):
// a long list then keeps no row per entry beside its chunk.
enum class EntryRows { Cut, Left };

// Copies `page`'s regions into one block of bytes the page then owns, back
// to back, and moves the region views onto it: the one copy a scrape from a
// view makes, before its chunks and rows are cut.
void ownRegionBytes(SearchPage& page);

// Copies the regions once and cuts chunks and rows out of that copy.
[[nodiscard]] SearchPage scrapeSearchPage(std::string_view page);
// Takes the page over instead (a reply body, scraped up to its first NUL
// byte): no copy, the result keeps the whole page.
[[nodiscard]] SearchPage scrapeSearchPage(std::string&& page, EntryRows rows = EntryRows::Cut);

// What a walk of a page's rows found: `found` as resultsFound gives for the
// scraped page, `rows` how many rows were handed on.
struct RowWalk {
    bool found = false;
    std::size_t rows = 0;
};

// Takes one row; false stops the walk.
using RowTaker = std::function<bool(const SearchRow&)>;

// The rows scrapeSearchPage(page).rows would hold, handed to `take` one at a
// time as the first region is walked, without building regions, chunks or
// rows (a reader that needs each row once). The page is scraped up to its
// first NUL byte; the views point into `page`.
[[nodiscard]] RowWalk forEachSearchRow(std::string_view page, const RowTaker& take);

// The four cells and the detail address of one chunk, as views into `chunk`.
[[nodiscard]] SearchRow scrapeSearchEntry(std::string_view chunk);

// The detail address of one chunk: between "<a href="" and "/">", letter case
// significant; "" when a marker is missing. A view into `chunk`.
[[nodiscard]] std::string_view detailAddressOf(std::string_view chunk);

}  // namespace lumvar::site
