#include "search/search_rules.h"

#include <algorithm>
#include <iterator>

#include "text/extract.h"
#include "text/gbk_literals.h"

namespace lumvar {

namespace {

constexpr std::string_view kEntryEnd = "</ol>";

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

// The five fields of an entry in one pass over it. Each field is still its
// own search (its start marker's first occurrence, then the first end marker
// after it), but all nine markers begin with '<' or '/', so one walk over the
// character starts holding those bytes finds them all in order. The start
// markers are ASCII and found at character starts, so the end-marker searches
// that begin after them see the same character starts as the walk.
enum Marker : int {
    kSlashQuote,   // "/\">": end of the detail address, start of the name
    kCloseA,       // "</a>"
    kOpenB,        // "<b>"
    kCloseB,       // "</b>"
    kOpenSpan,     // "<span>"
    kCloseSpan,    // "</span>"
    kOpenStrong,   // "<strong>"
    kCloseStrong,  // "</strong>"
    kOpenAnchor,   // "<a href=\""
    kNoMarker,
};
constexpr std::string_view kMarkers[] = {"/\">",   "</a>",     "<b>",       "</b>",     "<span>",
                                         "</span>", "<strong>", "</strong>", "<a href=\""};

struct FieldMarkers {
    Marker left;
    Marker right;
};
// Name, type, resource, update time, detail address.
constexpr FieldMarkers kFields[] = {{kSlashQuote, kCloseA},
                                    {kOpenB, kCloseB},
                                    {kOpenSpan, kCloseSpan},
                                    {kOpenStrong, kCloseStrong},
                                    {kOpenAnchor, kSlashQuote}};
constexpr std::size_t kFieldCount = std::size(kFields);

// The one marker that can start at `pos` (its first byte is '<' or '/'),
// told apart by the bytes after the first, then compared whole.
Marker markerAt(std::string_view chunk, std::size_t pos) {
    const auto byteAt = [&](std::size_t at) { return at < chunk.size() ? chunk[at] : '\0'; };
    Marker marker = kNoMarker;
    if (chunk[pos] == '/') {
        marker = kSlashQuote;
    } else {
        switch (byteAt(pos + 1)) {
        case '/':
            switch (byteAt(pos + 2)) {
            case 'a':
                marker = kCloseA;
                break;
            case 'b':
                marker = kCloseB;
                break;
            case 's':
                marker = byteAt(pos + 3) == 'p' ? kCloseSpan : kCloseStrong;
                break;
            default:
                return kNoMarker;
            }
            break;
        case 'a':
            marker = kOpenAnchor;
            break;
        case 'b':
            marker = kOpenB;
            break;
        case 's':
            marker = byteAt(pos + 2) == 'p' ? kOpenSpan : kOpenStrong;
            break;
        default:
            return kNoMarker;
        }
    }
    // Markers are a few bytes long: compare them here rather than call memcmp.
    const std::string_view text = kMarkers[marker];
    if (chunk.size() - pos < text.size()) {
        return kNoMarker;
    }
    for (std::size_t j = 1; j < text.size(); ++j) {
        if (chunk[pos + j] != text[j]) {
            return kNoMarker;
        }
    }
    return marker;
}

SearchRowView scanEntry(std::string_view chunk) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t contentAt[kFieldCount];
    std::size_t rightAt[kFieldCount];
    std::fill(std::begin(contentAt), std::end(contentAt), kNone);
    std::fill(std::begin(rightAt), std::end(rightAt), kNone);
    std::size_t open = kFieldCount;  // fields whose end marker is still missing
    detail::forEachCharStartOf(chunk, '<', '/', [&](std::size_t pos) {
        const Marker marker = markerAt(chunk, pos);
        if (marker == kNoMarker) {
            return true;
        }
        for (std::size_t k = 0; k < kFieldCount; ++k) {
            if (contentAt[k] == kNone) {
                if (kFields[k].left == marker) {
                    contentAt[k] = pos + kMarkers[marker].size();
                }
            } else if (kFields[k].right == marker && rightAt[k] == kNone && pos >= contentAt[k]) {
                rightAt[k] = pos;
                --open;
            }
        }
        return open != 0;
    });
    const auto field = [&](std::size_t k) {
        return rightAt[k] == kNone ? std::string_view()
                                   : chunk.substr(contentAt[k], rightAt[k] - contentAt[k]);
    };
    return SearchRowView{field(0), field(1), field(2), field(3), field(4)};
}

SearchRow ownedRow(const SearchRowView& view) {
    return SearchRow{std::string(view.name), std::string(view.type), std::string(view.resource),
                     std::string(view.time), std::string(view.detail)};
}

}  // namespace

std::string_view detailAddressOf(std::string_view chunk) {
    return detailMarkers().firstIn(chunk);
}

SearchRow scrapeSearchEntry(std::string_view chunk) {
    return ownedRow(scanEntry(chunk));
}

SearchPageView scanSearchPage(std::string_view page) {
    SearchPageView result;
    result.found = findText(page, gbk::kUpdateTimeMarker) != -1;
    if (!result.found) {
        return result;
    }
    regionMarkers().allIn(page, result.regions);
    if (result.regions.empty()) {
        return result;
    }
    result.chunks = splitTextViews(result.regions.front(), kEntryEnd);
    if (result.chunks.size() > 1) {
        result.rows.reserve(result.chunks.size() - 1);
        for (std::size_t i = 0; i + 1 < result.chunks.size(); ++i) {
            result.rows.push_back(scanEntry(result.chunks[i]));
        }
    }
    return result;
}

SearchPage scrapeSearchPage(std::string_view page) {
    const SearchPageView view = scanSearchPage(page);
    SearchPage result;
    result.found = view.found;
    result.regions.assign(view.regions.begin(), view.regions.end());
    result.chunks.assign(view.chunks.begin(), view.chunks.end());
    result.rows.reserve(view.rows.size());
    for (const SearchRowView& row : view.rows) {
        result.rows.push_back(ownedRow(row));
    }
    return result;
}

}  // namespace lumvar
