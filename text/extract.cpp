#include "text/extract.h"

#include <optional>
#include <utility>

#include "text/gbk_literals.h"
#include "text/scan.h"

namespace lumvar {

namespace {

// The marker with every quote placeholder made a double quote; `storage` holds
// the result only when the marker had a placeholder to replace.
[[nodiscard]] std::string_view withQuotes(std::string_view marker, std::string& storage) {
    if (marker.find(gbk::kQuotePlaceholder) == std::string_view::npos) {
        return marker;
    }
    storage = replaceText(marker, gbk::kQuotePlaceholder, "\"");
    return storage;
}

}  // namespace

std::string_view extractBetween(std::string_view text, std::string_view left,
                                std::string_view right, int start, bool caseInsensitive) {
    std::string leftStorage;
    std::string rightStorage;
    const std::string_view leftMarker = withQuotes(left, leftStorage);
    const std::string_view rightMarker = withQuotes(right, rightStorage);

    const int leftAt = findText(text, leftMarker, start, caseInsensitive);
    if (leftAt == -1) {
        return {};
    }
    const int contentAt = leftAt + static_cast<int>(leftMarker.size());
    const int rightAt = findText(text, rightMarker, contentAt, caseInsensitive);
    if (rightAt == -1) {
        return {};
    }
    // An empty right marker is "found" at 1, before the content: nothing.
    return midText(text, contentAt, rightAt - contentAt);
}

namespace {

// The collection loop of extractAllBetween; `take` receives each trimmed
// piece. The finders are built once for the whole walk.
template <typename Take>
void forEachPiece(std::string_view text, std::string_view left, std::string_view right,
                  bool caseSensitive, int maxLength, int start, Take take) {
    const bool fold = !caseSensitive;
    // An empty marker gets no finder: findText gives 1 for it while a byte is
    // left, which the walk handles below.
    std::optional<detail::NeedleFinder> leftFinder;
    std::optional<detail::NeedleFinder> rightFinder;
    if (!left.empty()) {
        leftFinder.emplace(left, fold);
    }
    if (!right.empty()) {
        rightFinder.emplace(right, fold);
    }
    std::size_t origin = start > 1 ? static_cast<std::size_t>(start) - 1 : 0;
    std::size_t previousLeft = detail::kNoMatch;
    while (origin < text.size()) {
        std::size_t leftAt = 0;
        if (leftFinder) {
            std::size_t known = origin;
            leftAt = leftFinder->next(text, origin, known);
            if (leftAt == detail::kNoMatch) {
                return;
            }
        }
        // Positions only grow from one occurrence to the next, except that an
        // empty left marker is found at 1 whatever the start: stop on a repeat.
        if (previousLeft != detail::kNoMatch && leftAt <= previousLeft) {
            return;
        }
        previousLeft = leftAt;
        const std::size_t contentAt = leftAt + left.size();
        // An empty right marker is found at 1, never after the content.
        if (!rightFinder || contentAt >= text.size()) {
            return;
        }
        std::size_t known = contentAt;
        const std::size_t rightAt = rightFinder->next(text, contentAt, known);
        if (rightAt == detail::kNoMatch) {
            return;
        }
        const std::string_view content = trimText(text.substr(contentAt, rightAt - contentAt));
        if (content.empty()) {
            return;
        }
        if (maxLength != 0 &&
            static_cast<long long>(content.size()) > static_cast<long long>(maxLength)) {
            return;
        }
        take(content);
        origin = rightAt;
    }
}

}  // namespace

int extractAllBetween(std::string_view text, std::string_view left, std::string_view right,
                      TextList& out, const ExtractOptions& options) {
    out.clear();
    const std::string_view leftPart = options.includeLeftMarker ? left : std::string_view();
    const std::string_view rightPart = options.includeRightMarker ? right : std::string_view();
    forEachPiece(text, left, right, options.caseSensitive, options.maxLength, options.start,
                 [&](std::string_view content) {
                     std::string& item = out.emplace_back();
                     item.reserve(leftPart.size() + options.prefix.size() + content.size() +
                                  options.suffix.size() + rightPart.size());
                     item.append(leftPart);
                     item.append(options.prefix);
                     item.append(content);
                     item.append(options.suffix);
                     item.append(rightPart);
                 });
    return static_cast<int>(out.size());
}

int extractAllPieces(std::string_view text, std::string_view left, std::string_view right,
                     TextViews& out, bool caseSensitive, int maxLength, int start) {
    out.clear();
    forEachPiece(text, left, right, caseSensitive, maxLength, start,
                 [&](std::string_view content) { out.push_back(content); });
    return static_cast<int>(out.size());
}

}  // namespace lumvar
