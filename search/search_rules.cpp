#include "search/search_rules.h"

#include "text/extract.h"
#include "text/gbk_literals.h"

namespace lumvar {

namespace {

constexpr std::string_view kRegionEnd = "<div id=\"xinxii\">";
constexpr std::string_view kEntryEnd = "</ol>";
constexpr std::string_view kNameStart = "/\">";
constexpr std::string_view kNameEnd = "</a>";
constexpr std::string_view kTypeStart = "<b>";
constexpr std::string_view kTypeEnd = "</b>";
constexpr std::string_view kResourceStart = "<span>";
constexpr std::string_view kResourceEnd = "</span>";
constexpr std::string_view kTimeStart = "<strong>";
constexpr std::string_view kTimeEnd = "</strong>";
constexpr std::string_view kDetailStart = "<a href=\"";
constexpr std::string_view kDetailEnd = "/\">";

}  // namespace

std::string_view detailAddressOf(std::string_view chunk) {
    return extractBetween(chunk, kDetailStart, kDetailEnd);
}

SearchRow scrapeSearchEntry(std::string_view chunk) {
    SearchRow row;
    row.name = extractBetween(chunk, kNameStart, kNameEnd);
    row.type = extractBetween(chunk, kTypeStart, kTypeEnd);
    row.resource = extractBetween(chunk, kResourceStart, kResourceEnd);
    row.time = extractBetween(chunk, kTimeStart, kTimeEnd);
    row.detail = detailAddressOf(chunk);
    return row;
}

SearchPage scrapeSearchPage(std::string_view page) {
    SearchPage result;
    result.found = findText(page, gbk::kUpdateTimeMarker) != -1;
    if (!result.found) {
        return result;
    }
    extractAllBetween(page, gbk::kUpdateTimeMarker, kRegionEnd, result.regions);
    if (result.regions.empty()) {
        return result;
    }
    result.chunks = splitText(result.regions.front(), kEntryEnd);
    if (result.chunks.size() > 1) {
        result.rows.reserve(result.chunks.size() - 1);
        for (std::size_t i = 0; i + 1 < result.chunks.size(); ++i) {
            result.rows.push_back(scrapeSearchEntry(result.chunks[i]));
        }
    }
    return result;
}

}  // namespace lumvar
