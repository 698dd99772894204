#include "search/search_rules.h"

#include "search/result_scan.h"
#include "text/extract.h"
#include "text/gbk_literals.h"

namespace lumvar {

namespace {

// The region's markers, prepared once; immutable, so shared by threads.
const MarkerPair& regionMarkers() {
    static const MarkerPair prepared{gbk::kUpdateTimeMarker, "<div id=\"xinxii\">", true};
    return prepared;
}

// The detail address alone: letter case significant, from the chunk's start.
const MarkerPair& detailMarkers() {
    static const MarkerPair prepared{"<a href=\"", "/\">", false};
    return prepared;
}

// Whether the page names "更新时间" and its result regions. The start marker
// has no letters, so the regions' letter-blind search finds it exactly where
// the letter-exact one does: only a page without regions needs the second.
bool findRegions(std::string_view page, TextViews& regions) {
    regionMarkers().allIn(page, regions);
    return !regions.empty() || findText(page, gbk::kUpdateTimeMarker) != -1;
}

SearchRowView rowView(std::string_view region, const detail::results::EntryFields& fields) {
    return SearchRowView{fields.field(region, 0), fields.field(region, 1),
                         fields.field(region, 2), fields.field(region, 3),
                         fields.field(region, 4)};
}

SearchRow ownedRow(std::string_view region, const detail::results::EntryFields& fields) {
    return SearchRow{std::string(fields.field(region, 0)), std::string(fields.field(region, 1)),
                     std::string(fields.field(region, 2)), std::string(fields.field(region, 3)),
                     std::string(fields.field(region, 4))};
}

}  // namespace

std::string_view detailAddressOf(std::string_view chunk) {
    return detailMarkers().firstIn(chunk);
}

SearchRow scrapeSearchEntry(std::string_view chunk) {
    SearchRow row;
    detail::results::scanRegion(chunk, false,
                                [&](std::size_t, std::size_t, const auto& fields, bool) {
                                    row = ownedRow(chunk, fields);
                                });
    return row;
}

SearchPageView scanSearchPage(std::string_view page) {
    SearchPageView result;
    result.found = findRegions(page, result.regions);
    if (result.regions.empty()) {
        return result;
    }
    const std::string_view region = result.regions.front();
    detail::results::scanRegion(
        region, true,
        [&](std::size_t begin, std::size_t end, const auto& fields, bool isEntry) {
            result.chunks.push_back(region.substr(begin, end - begin));
            if (isEntry) {
                result.rows.push_back(rowView(region, fields));
            }
        });
    return result;
}

SearchPage scrapeSearchPage(std::string_view page) {
    SearchPage result;
    TextViews regions;
    result.found = findRegions(page, regions);
    if (regions.empty()) {
        return result;
    }
    result.regions.assign(regions.begin(), regions.end());
    const std::string_view region = regions.front();
    detail::results::scanRegion(
        region, true,
        [&](std::size_t begin, std::size_t end, const auto& fields, bool isEntry) {
            result.chunks.emplace_back(region.substr(begin, end - begin));
            if (isEntry) {
                result.rows.push_back(ownedRow(region, fields));
            }
        });
    return result;
}

}  // namespace lumvar
