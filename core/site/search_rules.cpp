#include "core/site/search_rules.h"

#include <cstring>
#include <optional>

#include "core/site/result_scan.h"
#include "core/site/site_markup.h"
#include "core/text/extract.h"

namespace lumvar::site {

namespace {

// The region's markers, prepared once; immutable, so shared by threads.
const text::MarkerPair& regionMarkers() {
    static const text::MarkerPair prepared{markup::kResultRegion.start, markup::kResultRegion.end,
                                           text::LetterCase::Ignore};
    return prepared;
}

// The detail address alone: letter case significant, from the chunk's start.
const text::MarkerPair& detailMarkers() {
    static const text::MarkerPair prepared{markup::kSearchFields[markup::kDetail].start,
                                           markup::kSearchFields[markup::kDetail].end,
                                           text::LetterCase::Exact};
    return prepared;
}

// Where the first region's text begins: just after the page's first
// "更新时间"; nullopt when the page does not name it. The marker has no
// letters: the letter-blind collection finds it exactly where this
// letter-exact search does.
std::optional<std::size_t> regionContentAt(std::string_view page) {
    const std::size_t at = text::findOffset(page, markup::kUpdateTime);
    if (at == std::string_view::npos) return std::nullopt;
    return at + markup::kUpdateTime.size();
}

// The page's first result region, found the way the whole collection finds
// it (start marker, first end marker after it, trimmed), with its entry ends
// counted in the same pass so the results are sized once.
struct FirstRegion {
    bool found = false;  // the page names "更新时间"
    std::string_view text;
    std::size_t entryEnds = 0;
};

// `regions` receives every region; only the first is measured here, the
// rest come from the collection's own walk, resumed at the first's end.
// Without `regions` the rest of the page is not read.
FirstRegion findRegions(std::string_view page, text::TextViews* regions) {
    FirstRegion first;
    const std::optional<std::size_t> start = regionContentAt(page);
    first.found = start.has_value();
    if (!first.found) {
        return first;
    }
    const std::size_t contentAt = *start;
    if (contentAt >= page.size()) {
        return first;
    }
    const detail::RegionExtent extent = detail::measureRegion(page.substr(contentAt));
    if (extent.end == detail::kUnset) {
        return first;
    }
    first.text = text::trimText(page.substr(contentAt, extent.end));
    if (first.text.empty()) {
        return first;
    }
    first.entryEnds = extent.entryEnds;
    if (regions == nullptr) return first;
    regions->push_back(first.text);
    const std::size_t endAt = contentAt + extent.end;  // the right marker: the next origin
    regionMarkers().forEachIn(page, 0, static_cast<int>(endAt) + 1,
                              [&](std::string_view region) { regions->push_back(region); });
    return first;
}

SearchRow rowOf(std::string_view region, const detail::EntryFields& fields) {
    return SearchRow{fields.field(region, markup::kName), fields.field(region, markup::kType),
                     fields.field(region, markup::kResource), fields.field(region, markup::kTime),
                     fields.field(region, markup::kDetail)};
}

// The first region's chunks and rows, views into it.
void cutEntries(SearchPage& result, std::size_t entryEnds, EntryRows rows = EntryRows::Cut) {
    const std::string_view region = result.regions.front();
    const bool cutRows = rows == EntryRows::Cut;
    result.chunks.reserve(entryEnds + 1);
    if (cutRows) result.rows.reserve(entryEnds);
    detail::scanRegion(region, true,
                       [&](std::size_t begin, std::size_t end, const auto& fields, bool isEntry) {
                           result.chunks.push_back(region.substr(begin, end - begin));
                           if (isEntry && cutRows) {
                               result.rows.push_back(rowOf(region, fields));
                           }
                       });
}

// The first region of the page's text up to its first NUL byte, as
// findRegions finds it, without counting its entries and without a pass of
// its own for the NUL: the region's end is searched for in the whole page,
// stopping at a NUL, and the update time is taken when no NUL precedes it.
std::string_view firstRegionBeforeNul(std::string_view page) {
    const std::optional<std::size_t> contentAt = regionContentAt(page);
    if (!contentAt || *contentAt >= page.size() || std::memchr(page.data(), 0, *contentAt) != nullptr)
        return {};
    const std::size_t end = detail::regionEndBeforeNul(page.substr(*contentAt));
    if (end == detail::kUnset) return {};
    return text::trimText(page.substr(*contentAt, end));
}

}  // namespace

std::string_view detailAddressOf(std::string_view chunk) { return detailMarkers().firstIn(chunk); }

SearchRow scrapeSearchEntry(std::string_view chunk) {
    SearchRow row;
    detail::scanRegion(chunk, false, [&](std::size_t, std::size_t, const auto& fields, bool) {
        row = rowOf(chunk, fields);
    });
    return row;
}

RowWalk forEachSearchRow(std::string_view page, const RowTaker& take) {
    const std::string_view region = firstRegionBeforeNul(page);
    RowWalk walk{!region.empty(), 0};
    if (!walk.found) return walk;
    bool taking = true;
    detail::scanRegion(region, true, [&](std::size_t, std::size_t, const auto& fields, bool isEntry) {
        if (!isEntry || !taking) return;
        ++walk.rows;
        taking = take(rowOf(region, fields));
    });
    return walk;
}

void ownRegionBytes(SearchPage& page) {
    // Without the page's dozens of thousands of small strings the scrape costs
    // little more than the walk (docs/performance.md).
    std::size_t total = 0;
    for (const std::string_view region : page.regions) total += region.size();
    std::shared_ptr<char[]> bytes = std::make_shared_for_overwrite<char[]>(total);
    std::size_t at = 0;
    for (std::string_view& region : page.regions) {
        std::memcpy(bytes.get() + at, region.data(), region.size());
        region = std::string_view(bytes.get() + at, region.size());
        at += region.size();
    }
    page.bytes = std::move(bytes);
}

SearchPage scrapeSearchPage(std::string_view page) {
    SearchPage result;
    const FirstRegion first = findRegions(page, &result.regions);
    result.found = first.found;
    if (result.regions.empty()) {
        return result;
    }
    ownRegionBytes(result);
    cutEntries(result, first.entryEnds);
    return result;
}

SearchPage scrapeSearchPage(std::string&& page, EntryRows rows) {
    // Kept as it is: the views point into the page itself, which the result
    // owns from here on (no copy, no second page-sized block).
    const auto owner = std::make_shared<const std::string>(std::move(page));
    SearchPage result;
    const FirstRegion first = findRegions(text::bytesToText(*owner), &result.regions);
    result.found = first.found;
    if (result.regions.empty()) {
        return result;
    }
    result.bytes = std::shared_ptr<const char[]>(owner, owner->data());
    cutEntries(result, first.entryEnds, rows);
    return result;
}

}  // namespace lumvar::site
