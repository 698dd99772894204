// Writes pages in any site definition's markup: search entries, result
// regions, whole search pages and download blocks, for the tests, the fuzz
// targets and the benchmarks of sites other than the built-in (whose own
// writer, site_markup_writer.h, the demo site shares).
//
// Texts go in as they are (GBK bytes, or any bytes for a page converted as a
// whole afterwards) and must not hold the markers that end them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/site/site_definition.h"

namespace lumvar::site {

// The cells of one entry, indexed by Field.
using EntryCells = std::array<std::string_view, kFieldCount>;

// The order the fields stand in on the page.
using FieldOrder = std::array<Field, kFieldCount>;
inline constexpr FieldOrder kFieldsInRowOrder = {Field::Name, Field::Type, Field::Resource, Field::Time,
                                                 Field::Detail};

// One entry: each field's start, cell and end in `order`, `between` after
// each field but where a field's end is the next one's start (then written
// once, as the built-in's detail address runs into the name), then the entry
// end and a line break.
inline void writeSiteEntry(std::string& out, const SiteDefinition& site, const EntryCells& cells,
                           const FieldOrder& order = kFieldsInRowOrder, std::string_view between = " ") {
    const SearchPageRules& rules = site.results;
    bool startWritten = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Between& markers = rules.field(order[i]);
        if (!startWritten) out += markers.start;
        out += cells[static_cast<std::size_t>(order[i])];
        out += markers.end;
        startWritten = i + 1 < order.size() && rules.field(order[i + 1]).start == markers.end;
        if (!startWritten) out += between;
    }
    out += rules.entryEnd;
    out += '\n';
}

// A search page listing `entries`: `head`, the region start, the entries,
// the region end, `tail`.
inline std::string writeSiteSearchPage(const SiteDefinition& site, const std::vector<EntryCells>& entries,
                                       const FieldOrder& order = kFieldsInRowOrder,
                                       std::string_view head = "<html><body>\n",
                                       std::string_view tail = "\n</body></html>\n") {
    std::string out(head);
    out += site.results.region.start;
    out += '\n';
    for (const EntryCells& entry : entries) writeSiteEntry(out, site, entry, order);
    out += site.results.region.end;
    out += tail;
    return out;
}

// The page the site answers a search that found nothing with: its
// no-results text and no region start.
inline std::string writeSiteNoResultsPage(const SiteDefinition& site) {
    std::string out = "<html><body><p>";
    out += site.results.noResults;
    out += "</p></body></html>\n";
    return out;
}

struct LinkCells {
    std::string_view title;
    std::string_view link;
};

// One download block: its start, each link as its link markers then its
// title markers, its end.
inline void writeSiteBlock(std::string& out, const SiteDefinition& site,
                           const std::vector<LinkCells>& links) {
    const DetailPageRules& rules = site.links;
    out += rules.block.start;
    out += '\n';
    for (const LinkCells& cells : links) {
        out += rules.link.start;
        out += cells.link;
        out += rules.link.end;
        out += ' ';
        out += rules.title.start;
        out += cells.title;
        out += rules.title.end;
        out += '\n';
    }
    out += rules.block.end;
    out += '\n';
}

}  // namespace lumvar::site
