// Marker extraction: cutting text out between a left and a right marker.
//
// Texts are GBK bytes (see text_ops.h); matches are tried at character starts
// only. Positions are 1-based.
//
// extractBetween gives the first piece as a view into `text`, untrimmed; the
// empty view when either marker is missing. Inside its markers the placeholder
// "#引号" (gbk::kQuotePlaceholder) stands for one double quote. It compares
// byte for byte unless asked to ignore ASCII case.
//
// extractAllBetween collects every piece into `out` (emptied first) and returns
// how many it holds. It takes markers literally, ignores ASCII case unless told
// otherwise, trims each piece, and stops for good at the first missing marker,
// the first piece that trims to empty, or the first piece over the maximum
// length. The right marker of one occurrence may serve as the left marker of
// the next. Once a left-marker position repeats, collection stops: an empty
// left marker would otherwise collect the same piece without end.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/text/letter_case.h"
#include "core/text/scan.h"
#include "core/text/text_ops.h"

namespace lumvar::text {

[[nodiscard]] std::string_view extractBetween(std::string_view text, std::string_view left,
                                              std::string_view right, int start = 0,
                                              bool caseInsensitive = false);

struct ExtractOptions {
    LetterCase letterCase = LetterCase::Ignore;
    // 0: no limit; otherwise the longest content, in bytes, still collected.
    // A negative maximum collects nothing.
    int maxLength = 0;
    std::string_view prefix;
    std::string_view suffix;
    bool includeLeftMarker = false;
    bool includeRightMarker = false;
    // Where the search for the first left marker begins; 0 or less: the start.
    int start = 0;
};

int extractAllBetween(std::string_view text, std::string_view left, std::string_view right, TextList& out,
                      const ExtractOptions& options = {});

// extractAllBetween without prefix, suffix or markers in the items: the same
// search and stopping rules, each trimmed piece a view into `text` (no copy).
int extractAllPieces(std::string_view text, std::string_view left, std::string_view right, TextViews& out,
                     LetterCase letterCase = LetterCase::Ignore, int maxLength = 0, int start = 0);

// A left and a right marker prepared once for many texts: the scraping rules
// cut thousands of pieces with the same few markers. The markers are taken
// literally (no "#引号" placeholder) and must outlive the pair. Immutable after
// construction, so one pair may serve several threads at once.
class MarkerPair {
public:
    MarkerPair(std::string_view left, std::string_view right, LetterCase letterCase);

    // extractBetween's piece: after the first left marker at or after `start`,
    // up to the next right marker; untrimmed, a view into `text`.
    [[nodiscard]] std::string_view firstIn(std::string_view text, int start = 0) const;

    // extractAllPieces's walk: every trimmed piece into `out` (emptied first).
    int allIn(std::string_view text, TextViews& out, int maxLength = 0, int start = 0) const;

    // The same walk handing each trimmed piece to `take`.
    template <typename Take>
    void forEachIn(std::string_view text, int maxLength, int start, Take&& take) const;

    // The same walk one piece at a time (no length limit, from the start), so
    // two walks can go side by side without a list: the next trimmed piece
    // after `cursor`, which it moves on; nothing once the walk has ended.
    struct Cursor {
        std::size_t origin = 0;
        std::size_t previousLeft = detail::kNoMatch;
        bool ended = false;
    };
    [[nodiscard]] std::optional<std::string_view> next(std::string_view text, Cursor& cursor) const {
        if (cursor.ended) return std::nullopt;
        const std::optional<Occurrence> at = find(text, cursor.origin);
        if (!at || (cursor.previousLeft != detail::kNoMatch && at->leftAt <= cursor.previousLeft)) {
            cursor.ended = true;
            return std::nullopt;
        }
        cursor.previousLeft = at->leftAt;
        const std::string_view content = trimText(text.substr(at->contentAt, at->rightAt - at->contentAt));
        if (content.empty()) {
            cursor.ended = true;
            return std::nullopt;
        }
        cursor.origin = at->rightAt;
        return content;
    }

private:
    // Where the left marker starts and its piece begins and ends, or nothing.
    struct Occurrence {
        std::size_t leftAt;
        std::size_t contentAt;
        std::size_t rightAt;
    };
    [[nodiscard]] std::optional<Occurrence> find(std::string_view text, std::size_t origin) const;

    std::string_view m_left;
    std::string_view m_right;
    // An empty marker has no finder: findText gives 1 for it while a byte is
    // left, and find() follows that rule.
    std::optional<detail::NeedleFinder> m_leftFinder;
    std::optional<detail::NeedleFinder> m_rightFinder;
};

template <typename Take>
void MarkerPair::forEachIn(std::string_view text, int maxLength, int start, Take&& take) const {
    std::size_t origin = start > 1 ? static_cast<std::size_t>(start) - 1 : 0;
    std::size_t previousLeft = detail::kNoMatch;
    for (;;) {
        const std::optional<Occurrence> at = find(text, origin);
        // Positions only grow from one occurrence to the next, except that an
        // empty left marker is found at 1 whatever the start: stop on a repeat.
        if (!at || (previousLeft != detail::kNoMatch && at->leftAt <= previousLeft)) {
            return;
        }
        previousLeft = at->leftAt;
        const std::string_view content = trimText(text.substr(at->contentAt, at->rightAt - at->contentAt));
        if (content.empty()) {
            return;
        }
        if (maxLength != 0 && static_cast<long long>(content.size()) > static_cast<long long>(maxLength)) {
            return;
        }
        take(content);
        // The right marker may serve as the next left marker.
        origin = at->rightAt;
    }
}

}  // namespace lumvar::text
