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

#include <string_view>
#include <vector>

#include "text/text_ops.h"

namespace lumvar {

[[nodiscard]] std::string_view extractBetween(std::string_view text, std::string_view left,
                                              std::string_view right, int start = 0,
                                              bool caseInsensitive = false);

struct ExtractOptions {
    bool caseSensitive = false;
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

int extractAllBetween(std::string_view text, std::string_view left, std::string_view right,
                      TextList& out, const ExtractOptions& options = {});

// Pieces that point into the text they were cut from.
using TextViews = std::vector<std::string_view>;

// extractAllBetween without prefix, suffix or markers in the items: the same
// search and stopping rules, each trimmed piece a view into `text` (no copy).
int extractAllPieces(std::string_view text, std::string_view left, std::string_view right,
                     TextViews& out, bool caseSensitive = false, int maxLength = 0,
                     int start = 0);

}  // namespace lumvar
