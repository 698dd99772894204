#include "text/extract.h"

#include <utility>

#include "text/gbk_literals.h"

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

int extractAllBetween(std::string_view text, std::string_view left, std::string_view right,
                      TextList& out, const ExtractOptions& options) {
    out.clear();
    const bool caseInsensitive = !options.caseSensitive;
    const int leftLength = static_cast<int>(left.size());
    int pos = options.start;
    int previousLeftAt = 0;
    for (;;) {
        const int leftAt = findText(text, left, pos, caseInsensitive);
        // Positions only grow from one occurrence to the next, except that an
        // empty left marker is found at 1 whatever the start: stop on a repeat.
        if (leftAt == -1 || leftAt <= previousLeftAt) {
            break;
        }
        previousLeftAt = leftAt;
        const int contentAt = leftAt + leftLength;
        const int rightAt = findText(text, right, contentAt, caseInsensitive);
        if (rightAt == -1 || rightAt < contentAt) {
            break;
        }
        const std::string_view content =
            trimText(text.substr(static_cast<std::size_t>(contentAt) - 1,
                                 static_cast<std::size_t>(rightAt - contentAt)));
        if (content.empty()) {
            break;
        }
        if (options.maxLength != 0 &&
            static_cast<long long>(content.size()) > static_cast<long long>(options.maxLength)) {
            break;
        }
        std::string item;
        item.reserve((options.includeLeftMarker ? left.size() : 0) + options.prefix.size() +
                     content.size() + options.suffix.size() +
                     (options.includeRightMarker ? right.size() : 0));
        if (options.includeLeftMarker) {
            item.append(left);
        }
        item.append(options.prefix);
        item.append(content);
        item.append(options.suffix);
        if (options.includeRightMarker) {
            item.append(right);
        }
        out.push_back(std::move(item));
        pos = rightAt;
    }
    return static_cast<int>(out.size());
}

}  // namespace lumvar
