/*
 * Cuts out the text between two markers, with one search step, find, beneath the single-piece and
 * the collecting calls. Each public function builds a MarkerPair for its call; firstIn takes one
 * occurrence untrimmed, while the collecting ones run forEachIn, which trims and decides when to
 * stop. Pieces travel as views into the searched text, and only extractAllBetween copies them into
 * strings.
 */
#include "core/text/extract.h"

#include "core/text/gbk_literals.h"

namespace lumvar::text {

namespace {

// The marker with every quote placeholder made a double quote; `storage` holds
// the result only when the marker had a placeholder to replace.
[[nodiscard]] std::string_view withQuotes(std::string_view marker, std::string& storage) {
    if (marker.find(gbk::kQuotePlaceholder) == std::string_view::npos) {
        return marker;
    }
    // The returned view points into storage, so the caller keeps that string alive while the
    // marker is in use.
    storage = replaceText(marker, gbk::kQuotePlaceholder, "\"");
    return storage;
}

}  // namespace

MarkerPair::MarkerPair(std::string_view left, std::string_view right, LetterCase letterCase)
    : m_left(left), m_right(right) {
    // NeedleFinder reads the needle's first and last bytes, so an empty marker must not reach it.
    if (!left.empty()) {
        m_leftFinder.emplace(left, letterCase);
    }
    if (!right.empty()) {
        m_rightFinder.emplace(right, letterCase);
    }
}

std::optional<MarkerPair::Occurrence> MarkerPair::find(std::string_view text, std::size_t origin) const {
    // Tested before the empty-marker case, so an empty text gives nothing even when the left
    // marker is empty.
    if (origin >= text.size()) {
        return std::nullopt;
    }
    std::size_t leftAt = 0;  // an empty left marker: position 1
    if (m_leftFinder) {
        // The origin is taken as a character start; inside a two-byte character it would shift the
        // pairing of the high bytes that follow.
        std::size_t known = origin;
        leftAt = m_leftFinder->next(text, origin, known);
        if (leftAt == detail::kNoMatch) {
            return std::nullopt;
        }
    }
    const std::size_t contentAt = leftAt + m_left.size();
    // An empty right marker is found at 1, never after the content.
    if (!m_rightFinder || contentAt >= text.size()) {
        return std::nullopt;
    }
    // The search for the right marker begins as if a character began just
    // after the left one.
    std::size_t known = contentAt;
    const std::size_t rightAt = m_rightFinder->next(text, contentAt, known);
    if (rightAt == detail::kNoMatch) {
        return std::nullopt;
    }
    // Offsets are 0-based: "a[b]c" with markers "[" and "]" gives 1, 2 and 3, so the content is
    // the one byte at 2.
    return Occurrence{leftAt, contentAt, rightAt};
}

std::string_view MarkerPair::firstIn(std::string_view text, int start) const {
    // Turns the 1-based start into an offset: 5 becomes 4, while 1, 0 and negative values become
    // 0.
    const std::optional<Occurrence> at = find(text, start > 1 ? static_cast<std::size_t>(start) - 1 : 0);
    if (!at) {
        return {};
    }
    return text.substr(at->contentAt, at->rightAt - at->contentAt);
}

int MarkerPair::allIn(std::string_view text, TextViews& out, int maxLength, int start) const {
    out.clear();
    forEachIn(text, maxLength, start, [&](std::string_view content) { out.push_back(content); });
    return static_cast<int>(out.size());
}

std::string_view extractBetween(std::string_view text, std::string_view left, std::string_view right,
                                int start, bool caseInsensitive) {
    // Both strings are declared out here because the pair keeps only views of its markers; the
    // returned piece points into text and outlives them.
    std::string leftStorage;
    std::string rightStorage;
    return MarkerPair(withQuotes(left, leftStorage), withQuotes(right, rightStorage),
                      caseInsensitive ? LetterCase::Ignore : LetterCase::Exact)
        .firstIn(text, start);
}

int extractAllBetween(std::string_view text, std::string_view left, std::string_view right, TextList& out,
                      const ExtractOptions& options) {
    // Emptying the list destroys its strings, so text and the markers must not point into them.
    out.clear();
    const std::string_view leftPart = options.includeLeftMarker ? left : std::string_view();
    const std::string_view rightPart = options.includeRightMarker ? right : std::string_view();
    MarkerPair(left, right, options.letterCase)
        .forEachIn(text, options.maxLength, options.start, [&](std::string_view content) {
            std::string& item = out.emplace_back();
            item.reserve(leftPart.size() + options.prefix.size() + content.size() + options.suffix.size() +
                         rightPart.size());
            // The markers go outside the prefix and suffix: "[", "<", "b", ">", "]" joins to
            // "[<b>]".
            item.append(leftPart);
            item.append(options.prefix);
            item.append(content);
            item.append(options.suffix);
            item.append(rightPart);
        });
    return static_cast<int>(out.size());
}

int extractAllPieces(std::string_view text, std::string_view left, std::string_view right, TextViews& out,
                     LetterCase letterCase, int maxLength, int start) {
    return MarkerPair(left, right, letterCase).allIn(text, out, maxLength, start);
}

}  // namespace lumvar::text
