/*
 * Searches, slices, trims, replaces, splits and converts byte strings in which a byte of 0x80 or
 * above pairs with the byte after it. The searching routines go through one NeedleFinder, which
 * needs a non-empty needle, so each handles an empty pattern before building one. Search loops
 * carry two cursors: where the next match may begin, and `known`, a character start the finder
 * advances by reference. Public 1-based positions are turned into 0-based offsets on entry and
 * back on return. Slices are views that live only as long as the caller's text, while routines
 * that alter bytes build a new string.
 */
#include "core/text/text_ops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/text/ascii.h"
#include "core/text/scan.h"

namespace lumvar::text {

namespace {

using detail::kNoMatch;
using detail::NeedleFinder;

// Bytes are read as unsigned because plain char may be signed, and a test such as `>= 0x80` would
// then never hold.
[[nodiscard]] const unsigned char* bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// The byte offset where a scan with a 1-based start position begins.
[[nodiscard]] std::size_t originOf(int start) { return start > 1 ? static_cast<std::size_t>(start) - 1 : 0; }

// Callers test for kNoMatch first: npos converted here would not come out as -1.
[[nodiscard]] int positionOf(std::size_t offset) { return static_cast<int>(offset) + 1; }

// The documented routines take a flag; everything below them the enum.
[[nodiscard]] LetterCase caseOf(bool ignoreCase) {
    return ignoreCase ? LetterCase::Ignore : LetterCase::Exact;
}

// Ask this only for a pair that begins at a character start. In B0 A1 A1 B0 the middle two bytes
// look like a full-width space but belong to two different characters.
[[nodiscard]] bool isFullWidthSpace(unsigned char lead, unsigned char trail) {
    return lead == 0xA1 && trail == 0xA1;
}

}  // namespace

int textLength(std::string_view text) { return static_cast<int>(text.size()); }

int bytesLength(std::string_view bytes) { return static_cast<int>(bytes.size()); }

int compareText(std::string_view a, std::string_view b) {
    // char_traits<char> compares bytes as unsigned char.
    const int order = a.compare(b);
    // string_view::compare promises only a sign, so the result is reduced to exactly -1, 0 or 1.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::size_t findOffset(std::string_view text, std::string_view what, std::size_t from,
                       LetterCase letterCase) {
    // This test precedes the empty-pattern one, so even an empty `what` is not found in an empty
    // text or at its end.
    if (from >= text.size()) {
        return kNoMatch;
    }
    if (what.empty()) {
        return from;
    }
    std::size_t known = from;
    return NeedleFinder(what, letterCase).next(text, from, known);
}

bool containsText(std::string_view text, std::string_view what, LetterCase letterCase) {
    return findOffset(text, what, 0, letterCase) != kNoMatch;
}

int findText(std::string_view text, std::string_view what, int start, bool caseInsensitive) {
    const std::size_t origin = originOf(start);
    if (origin >= text.size()) {
        return -1;
    }
    // Answered here because findOffset would return the origin: with start 3 in "abcd" an empty
    // `what` gives 1, not 3.
    if (what.empty()) {
        return 1;
    }
    const std::size_t hit = findOffset(text, what, origin, caseOf(caseInsensitive));
    return hit == kNoMatch ? -1 : positionOf(hit);
}

std::size_t findLastOffset(std::string_view text, std::string_view what, LetterCase letterCase) {
    if (what.empty()) {
        return text.size();
    }
    if (what.size() > text.size()) {
        return kNoMatch;
    }
    // Character starts are only known from the left, so scan forward and keep
    // the last match; overlapping matches count.
    const NeedleFinder finder(what, letterCase);
    // `known` stays at a real character start while `from` may land inside a two-byte character.
    // The finder works out boundaries from `known`, so stepping by one byte cannot yield a match
    // in mid-character.
    std::size_t known = 0;
    std::size_t from = 0;
    std::size_t last = kNoMatch;
    for (;;) {
        const std::size_t hit = finder.next(text, from, known);
        if (hit == kNoMatch) {
            break;
        }
        last = hit;
        // Stepping one byte, not a needle's length, lets matches overlap: "aa" in "aaa" hits at 0
        // and then 1, and 1 is returned.
        from = hit + 1;
    }
    return last;
}

int findTextReverse(std::string_view text, std::string_view what, std::optional<int> end,
                    bool caseInsensitive) {
    std::size_t window = text.size();
    if (end) {
        // Compared before subtracting: `*end - 1` overflows at INT_MIN.
        window = *end > 1 ? std::min(static_cast<std::size_t>(*end) - 1, text.size()) : 0;
    }
    // The window is searched as a text of its own: a lead byte that ends it is
    // a dangling first half there.
    const std::string_view searched = text.substr(0, window);
    // Must come before the search: findLastOffset finds an empty `what` at offset 0 of an empty
    // window, which would be reported as position 1.
    if (searched.empty()) {
        return -1;
    }
    if (what.empty()) {
        return 1;
    }
    const std::size_t last = findLastOffset(searched, what, caseOf(caseInsensitive));
    return last == kNoMatch ? -1 : positionOf(last);
}

std::string_view leftText(std::string_view text, int count) {
    // A negative count cast to size_t would become huge and select the whole text. Counts past the
    // end need no test, since substr clamps them.
    if (count <= 0) {
        return {};
    }
    return text.substr(0, static_cast<std::size_t>(count));
}

std::string_view excerptOf(std::string_view text, std::size_t maxBytes) {
    std::size_t cut = 0;
    while (cut < text.size()) {
        // A lead byte that ends the text counts as one byte wide, so it is kept when it fits. With
        // "ab" followed by a two-byte character and maxBytes 3, `cut` stops at 2 because 2 + 2
        // exceeds 3.
        const std::size_t width = ascii::isLeadByte(text[cut]) && cut + 1 < text.size() ? 2 : 1;
        if (cut + width > maxBytes) break;
        cut += width;
    }
    return text.substr(0, cut);
}

std::string_view rightText(std::string_view text, int count) {
    if (count <= 0) {
        return {};
    }
    // Without the clamp, the subtraction below would wrap for a count larger than the text, and
    // substr would throw.
    const std::size_t keep = std::min(static_cast<std::size_t>(count), text.size());
    return text.substr(text.size() - keep);
}

std::string_view midText(std::string_view text, int start, int count) {
    // The range is checked before substr, which throws when its offset lies beyond the end. For
    // "abcdef", start 3 and count 2 give "cd".
    if (start < 1 || static_cast<std::size_t>(start) > text.size() || count <= 0) {
        return {};
    }
    return text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(count));
}

std::string lowerText(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // A second byte can have the value of a capital letter: in 81 41, folding 41 to 61 would
        // turn the pair into another character.
        if (ascii::isLeadByte(out[i])) {
            ++i;  // the second byte of a character is never folded
        } else {
            out[i] = ascii::toLower(out[i]);
        }
    }
    return out;
}

std::string_view trimText(std::string_view text) {
    const unsigned char* bytes = bytesOf(text);
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end) {
        if (bytes[begin] == ' ') {
            ++begin;
        } else if (begin + 1 < end && isFullWidthSpace(bytes[begin], bytes[begin + 1])) {
            begin += 2;
        } else {
            break;
        }
    }
    // Besides answering for a text of nothing but spaces, this ensures `end - 1` below is a valid
    // index.
    if (begin == end) {
        return {};
    }
    // Leading spaces are whole characters, so character starts keep their
    // parity from `begin`. An odd run of high bytes at the end leaves a lead
    // byte without its second half.
    std::size_t known = begin;
    if (bytes[end - 1] >= 0x80 && detail::isCharStart(bytes, end - 1, known)) {
        return text.substr(begin, end - 1 - begin);
    }
    // `end` is a character start from here on, so two high bytes before it
    // are one character. A space byte may still be the second byte of one.
    while (end > begin) {
        if (bytes[end - 1] == ' ') {
            // The earlier call may have moved `known` past the position now asked about, as `end`
            // shrinks, so each check starts again from `begin`.
            known = begin;
            // In B0 20 the space byte completes a character, so trimming stops and both bytes
            // stay.
            if (!detail::isCharStart(bytes, end - 1, known)) {
                break;
            }
            --end;
        } else if (end - begin >= 2 && isFullWidthSpace(bytes[end - 2], bytes[end - 1])) {
            end -= 2;
        } else {
            break;
        }
    }
    return text.substr(begin, end - begin);
}

std::string removeSpaces(std::string_view text) {
    const unsigned char* bytes = bytesOf(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (bytes[i] < 0x80) {
            if (bytes[i] != ' ') {
                out.push_back(text[i]);
            }
            ++i;
        } else if (i + 1 < text.size()) {
            // Pairs are judged and copied whole, so a 0x20 that is a second byte survives, unlike
            // a space standing alone.
            if (!isFullWidthSpace(bytes[i], bytes[i + 1])) {
                out.append(text.substr(i, 2));
            }
            i += 2;
        } else {
            break;  // dangling first half
        }
    }
    return out;
}

std::string replaceText(std::string_view text, std::string_view from, std::string_view to, int start,
                        std::optional<int> limit, bool caseSensitive) {
    const std::size_t origin = originOf(start);
    // These cases return the text untouched, including a dangling first half at its end that the
    // tail rule below might drop.
    if (text.empty() || from.empty() || origin >= text.size() || (limit && *limit == 0)) {
        return std::string(text);
    }
    const bool unlimited = !limit || *limit < 0;
    const NeedleFinder finder(from, caseOf(!caseSensitive));
    std::string out;
    out.reserve(text.size());
    // Bytes before the origin are copied without being searched.
    out.append(text.substr(0, origin));

    std::size_t pos = origin;
    std::size_t known = origin;
    int replaced = 0;
    bool limitReached = false;
    for (;;) {
        // Tested before searching, so a reached limit leaves the rest of the text unscanned and
        // the tail is copied in full.
        if (!unlimited && replaced == *limit) {
            limitReached = true;
            break;
        }
        const std::size_t hit = finder.next(text, pos, known);
        if (hit == kNoMatch) {
            break;
        }
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        // The search resumes after the match in the source text, never in `out`. Replacing "aa"
        // with "b" in "aaa" gives "ba".
        pos = hit + from.size();
        // The end of a match is taken as a character start, whatever byte the pattern ends with.
        known = pos;
        ++replaced;
    }
    // A one-byte pattern walks the scan to the last character; if that is a
    // lead byte without its second half, the scan drops it.
    std::size_t tailEnd = text.size();
    // For "a,b" followed by a lone 81, replacing "," drops the 81, but with a limit of 1 it stays
    // because the loop ended on the limit. `pos < text.size()` excludes a text whose last byte was
    // itself part of a match.
    if (!limitReached && from.size() == 1 && pos < text.size()) {
        const std::size_t lastByte = text.size() - 1;
        if (bytesOf(text)[lastByte] >= 0x80 && detail::isCharStart(bytesOf(text), lastByte, known)) {
            tailEnd = lastByte;
        }
    }
    out.append(text.substr(pos, tailEnd - pos));
    return out;
}

TextViews splitTextViews(std::string_view text, std::string_view delimiter, std::optional<int> limit) {
    TextViews items;
    if (text.empty() || (limit && *limit <= 0)) {
        return items;
    }
    if (delimiter.empty()) {
        items.push_back(text);
        return items;
    }
    // The limit counts items, and what remains after the last one is discarded: "a,b,c" with limit
    // 2 gives "a" and "b", not "b,c". The cast is sound because limits of 0 or less have already
    // returned.
    const auto room = [&] { return !limit || items.size() < static_cast<std::size_t>(*limit); };
    const NeedleFinder finder(delimiter, LetterCase::Exact);
    std::size_t pos = 0;
    std::size_t known = 0;
    while (room()) {
        const std::size_t hit = finder.next(text, pos, known);
        if (hit == kNoMatch) {
            break;
        }
        items.push_back(text.substr(pos, hit - pos));
        pos = hit + delimiter.size();
        known = pos;
    }
    // An empty remainder adds nothing, so ",a,,b," gives "", "a", "" and "b".
    if (pos < text.size() && room()) {
        items.push_back(text.substr(pos));
    }
    return items;
}

TextList splitText(std::string_view text, std::string_view delimiter, std::optional<int> limit) {
    // The views are copied into owned strings, so the result may outlive `text`.
    const TextViews pieces = splitTextViews(text, delimiter, limit);
    return TextList(pieces.begin(), pieces.end());
}

std::int32_t textToInt(std::string_view text) {
    // Fold full-width forms first; a dangling first half is dropped.
    const unsigned char* bytes = bytesOf(text);
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            folded.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) {
            break;
        }
        const unsigned char trail = bytes[i + 1];
        // Subtracting 0x80 from the second byte gives the ASCII form: A3 B1 becomes 31, the digit
        // '1'.
        if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
            folded.push_back(static_cast<char>(trail - 0x80));
        } else if (lead == 0xA1 && trail == 0xA1) {
            folded.push_back(' ');
        } else if (lead == 0xA1 && trail == 0xAB) {
            folded.push_back('~');
        } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
            folded.push_back('*');
        } else {
            folded.append(text.substr(i, 2));
        }
        i += 2;
    }

    std::size_t i = 0;
    while (i < folded.size() && ascii::isWhite(folded[i])) {
        ++i;
    }
    bool negative = false;
    // At most one sign is taken, so "+-5" stops at the '-' and gives 0.
    if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) {
        negative = folded[i] == '-';
        ++i;
    }
    // Unsigned arithmetic wraps by definition; the conversion back to 32-bit
    // signed is modular since C++20.
    std::uint32_t value = 0;
    for (; i < folded.size() && ascii::isDigit(folded[i]); ++i) {
        // "4294967297" wraps to 1, and "2147483648" comes back as -2147483648.
        value = value * 10U + static_cast<std::uint32_t>(folded[i] - '0');
    }
    if (negative) {
        // Negating while still unsigned lets "-2147483648" through without signed overflow:
        // 0x80000000 negated is itself.
        value = 0U - value;
    }
    return static_cast<std::int32_t>(value);
}

std::string numberToText(std::int32_t value) {
    // The longest value, "-2147483648", takes 11 characters and a terminator.
    char buffer[16];
    const int length = std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string numberToText(double value) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.13g", value);
    // The clamp turns a negative error result into an empty string and keeps the length within the
    // buffer. Thirteen significant digits hide binary rounding: 0.1 + 0.2 prints as "0.3".
    return std::string(buffer, static_cast<std::size_t>(std::clamp(length, 0, 63)));
}

std::string_view bytesToText(std::string_view bytes) {
    const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
    if (nul == nullptr) {
        return bytes;
    }
    return bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
}

Bytes textToBytes(std::string_view text) { return Bytes(text); }

std::string_view leftBytes(std::string_view bytes, int count) { return leftText(bytes, count); }

std::string blankText(int count) {
    return count > 0 ? std::string(static_cast<std::size_t>(count), ' ') : std::string();
}

Bytes blankBytes(int count) { return count > 0 ? Bytes(static_cast<std::size_t>(count), '\0') : Bytes(); }

std::string byteToHex(int value) {
    if (value < 0 || value > 255) {
        return {};
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // The high digit is written only when it is not zero: 10 gives "A", 31 gives "1F" and 0 gives
    // "0".
    if (value >= 16) {
        out.push_back(kDigits[value >> 4]);
    }
    out.push_back(kDigits[value & 0xF]);
    return out;
}

std::string charFromCode(int code) {
    if (code < 1 || code > 255) {
        return {};
    }
    // A code of 128 or more yields a lone lead byte, which the scanning routines treat as a
    // dangling first half until another byte is appended.
    return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
}

}  // namespace lumvar::text
