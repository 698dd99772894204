// The search page's scraping rules: where the result region, the entries and
// their fields stand in the film site's search reply. Pure functions of the
// page text, no Qt, shared by the window, the command line and the benchmarks.
//
// The page is GBK bytes (a reply body up to its first NUL byte). The region is
// the text between the first "更新时间" and the next "<div id="xinxii">", found
// regardless of ASCII letter case and trimmed; every entry in it ends with
// "</ol>", and the text after the last "</ol>" is no entry. A field is the
// bytes between the first occurrence of its start marker and the next end
// marker after it, untrimmed and undecoded; a missing marker gives "".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/text_ops.h"

namespace lumvar {

struct SearchRow {
    std::string name;
    std::string type;
    std::string resource;
    std::string time;
    std::string detail;  // the entry's detail address, without its last '/'

    friend bool operator==(const SearchRow&, const SearchRow&) = default;
};

struct SearchPage {
    // The page holds "更新时间" (letter case significant); without it the page
    // has no results and nothing else is filled.
    bool found = false;
    // Every result region of the page; only the first is used. Empty when the
    // page names "更新时间" but no region follows it.
    TextList regions;
    // The first region split at every "</ol>": item i is the text of entry i,
    // the last item the tail after the last "</ol>". Empty without a region.
    TextList chunks;
    // One row per chunk except the last.
    std::vector<SearchRow> rows;
};

[[nodiscard]] SearchPage scrapeSearchPage(std::string_view page);

// The same scrape without copying: every piece is a view into the page, so
// the page must outlive the result. For callers that only read the rows (the
// command line, the benchmarks); scrapeSearchPage is this plus the copies,
// which cost more than the scan itself: a heap block for every chunk and for
// every field longer than a short string holds in place.
struct SearchRowView {
    std::string_view name;
    std::string_view type;
    std::string_view resource;
    std::string_view time;
    std::string_view detail;
};
struct SearchPageView {
    bool found = false;
    TextViews regions;
    TextViews chunks;
    std::vector<SearchRowView> rows;
};
[[nodiscard]] SearchPageView scanSearchPage(std::string_view page);

// The four cells and the detail address of one chunk.
[[nodiscard]] SearchRow scrapeSearchEntry(std::string_view chunk);

// The detail address of one chunk: between "<a href="" and "/">", letter case
// significant; "" when a marker is missing. A view into `chunk`.
[[nodiscard]] std::string_view detailAddressOf(std::string_view chunk);

}  // namespace lumvar
