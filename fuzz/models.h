// Reference models for the fuzz targets: the text rules written out one byte
// at a time, as plainly as they can be stated, with no scanner, no SIMD and no
// shared code with text/. A fuzz target runs the real operation and its model
// on the same input and stops on the first difference.
//
// Texts are GBK bytes: a byte of 0x80 or above starts a two-byte character
// together with whatever byte follows it; a lead byte that is the last byte of
// a text is a dangling first half. Positions are 1-based, -1 is "not found".
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumvar::fuzz {

inline bool isLead(char c) { return static_cast<unsigned char>(c) >= 0x80; }
inline char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline bool matchesAt(std::string_view text, std::size_t at, std::string_view what, bool fold) {
    if (text.size() - at < what.size()) return false;
    for (std::size_t k = 0; k < what.size(); ++k) {
        const char a = text[at + k];
        const char b = what[k];
        if (fold ? foldAscii(a) != foldAscii(b) : a != b) return false;
    }
    return true;
}

// findText: from max(start - 1, 0) bytes in, as if a character began there.
inline int modelFind(std::string_view text, std::string_view what, int start, bool fold) {
    const std::size_t origin = start > 1 ? static_cast<std::size_t>(start) - 1 : 0;
    if (origin >= text.size()) return -1;
    if (what.empty()) return 1;
    for (std::size_t i = origin; i < text.size();) {
        const bool lead = isLead(text[i]);
        if (lead && i + 1 == text.size()) return -1;  // dangling first half ends the scan
        if (text.size() - i < what.size()) return -1;
        if (matchesAt(text, i, what, fold)) return static_cast<int>(i) + 1;
        i += lead ? 2 : 1;
    }
    return -1;
}

// findTextReverse: the last character start in the window (a text of its own)
// where a whole match fits.
inline int modelFindReverse(std::string_view text, std::string_view what, std::optional<int> end, bool fold) {
    std::size_t window = text.size();
    if (end) window = *end > 1 ? std::min<std::size_t>(static_cast<std::size_t>(*end) - 1, window) : 0;
    const std::string_view searched = text.substr(0, window);
    if (searched.empty()) return -1;
    if (what.empty()) return 1;
    int last = -1;
    for (std::size_t i = 0; i < searched.size();) {
        const bool lead = isLead(searched[i]);
        if (lead && i + 1 == searched.size()) break;
        if (matchesAt(searched, i, what, fold)) last = static_cast<int>(i) + 1;
        i += lead ? 2 : 1;
    }
    return last;
}

inline std::string modelReplace(std::string_view text, std::string_view from, std::string_view to, int start,
                                std::optional<int> limit, bool caseSensitive) {
    const std::size_t origin = start > 1 ? static_cast<std::size_t>(start) - 1 : 0;
    if (text.empty() || from.empty() || origin >= text.size() || (limit && *limit == 0)) {
        return std::string(text);
    }
    std::string out(text.substr(0, origin));
    std::size_t i = origin;
    int count = 0;
    while (text.size() - i >= from.size()) {
        if (limit && *limit > 0 && count == *limit) break;
        const bool lead = isLead(text[i]);
        if (lead && i + 1 == text.size()) {  // dangling first half: dropped
            ++i;
            break;
        }
        if (matchesAt(text, i, from, !caseSensitive)) {
            out.append(to);
            i += from.size();
            ++count;
        } else {
            out.append(text.substr(i, lead ? 2 : 1));
            i += lead ? 2 : 1;
        }
    }
    out.append(text.substr(std::min(i, text.size())));
    return out;
}

inline std::vector<std::string> modelSplit(std::string_view text, std::string_view delimiter,
                                           std::optional<int> limit) {
    std::vector<std::string> items;
    if (text.empty() || (limit && *limit <= 0)) return items;
    if (delimiter.empty()) return {std::string(text)};
    const auto room = [&] { return !limit || static_cast<int>(items.size()) < *limit; };
    std::size_t pieceStart = 0;
    std::size_t i = 0;
    while (i < text.size() && room()) {
        const bool lead = isLead(text[i]);
        if (lead && i + 1 == text.size()) break;
        if (matchesAt(text, i, delimiter, false)) {
            items.emplace_back(text.substr(pieceStart, i - pieceStart));
            i += delimiter.size();
            pieceStart = i;
        } else {
            i += lead ? 2 : 1;
        }
    }
    if (pieceStart < text.size() && room()) items.emplace_back(text.substr(pieceStart));
    return items;
}

// The characters of a text from its first byte: (offset, length); a dangling
// first half has length 1 and is flagged.
struct Char {
    std::size_t at;
    std::size_t length;
    bool dangling;
};
inline std::vector<Char> charsOf(std::string_view text) {
    std::vector<Char> chars;
    for (std::size_t i = 0; i < text.size();) {
        if (!isLead(text[i])) {
            chars.push_back({i, 1, false});
            ++i;
        } else if (i + 1 < text.size()) {
            chars.push_back({i, 2, false});
            i += 2;
        } else {
            chars.push_back({i, 1, true});
            ++i;
        }
    }
    return chars;
}

inline bool isSpaceChar(std::string_view text, const Char& c) {
    if (c.dangling) return false;
    if (c.length == 1) return text[c.at] == ' ';
    return text[c.at] == '\xA1' && text[c.at + 1] == '\xA1';
}

inline std::string modelTrim(std::string_view text) {
    const std::vector<Char> chars = charsOf(text);
    std::size_t first = 0;
    while (first < chars.size() && isSpaceChar(text, chars[first])) ++first;
    if (first == chars.size()) return {};
    std::size_t last = chars.size();  // one past
    if (chars[last - 1].dangling) {
        const Char& d = chars[last - 1];
        return std::string(text.substr(chars[first].at, d.at - chars[first].at));
    }
    while (last > first && isSpaceChar(text, chars[last - 1])) --last;
    const std::size_t end = chars[last - 1].at + chars[last - 1].length;
    return std::string(text.substr(chars[first].at, end - chars[first].at));
}

inline std::string modelRemoveSpaces(std::string_view text) {
    std::string out;
    for (const Char& c : charsOf(text)) {
        if (c.dangling || isSpaceChar(text, c)) continue;
        out.append(text.substr(c.at, c.length));
    }
    return out;
}

inline std::string modelLower(std::string_view text) {
    std::string out;
    for (const Char& c : charsOf(text)) {
        if (c.length == 1 && !c.dangling) {
            out.push_back(foldAscii(text[c.at]));
        } else {
            out.append(text.substr(c.at, c.length));
        }
    }
    return out;
}

inline std::int32_t modelTextToInt(std::string_view text) {
    std::string folded;
    for (const Char& c : charsOf(text)) {
        if (c.dangling) continue;
        if (c.length == 1) {
            folded.push_back(text[c.at]);
            continue;
        }
        // The full-width ranges the rule folds: GBK lead byte, first and last
        // trail byte, and the half-width byte the first trail byte becomes.
        struct FullWidth {
            unsigned char lead, first, last;
            char half;
            bool sameForAll;  // every trail byte of the range gives `half`
        };
        static constexpr FullWidth kFullWidth[] = {
            {0xA3, 0xA1, 0xFE, '!', false},  // A3A1..A3FE: '!'..'~'
            {0xA1, 0xA1, 0xA1, ' ', true},   // ideographic space
            {0xA1, 0xAB, 0xAB, '~', true},   // wave dash
            {0xA1, 0xEE, 0xEF, '*', true},   // the two stars
        };
        const auto lead = static_cast<unsigned char>(text[c.at]);
        const auto trail = static_cast<unsigned char>(text[c.at + 1]);
        const auto* range = std::find_if(
            std::begin(kFullWidth), std::end(kFullWidth),
            [&](const FullWidth& f) { return f.lead == lead && trail >= f.first && trail <= f.last; });
        if (range == std::end(kFullWidth)) {
            folded.append(text.substr(c.at, 2));
        } else {
            folded.push_back(range->sameForAll ? range->half
                                               : static_cast<char>(range->half + (trail - range->first)));
        }
    }
    std::size_t i = 0;
    const auto white = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (i < folded.size() && white(folded[i])) ++i;
    bool negative = false;
    if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) negative = folded[i++] == '-';
    std::uint64_t value = 0;  // kept modulo 2^32
    for (; i < folded.size() && folded[i] >= '0' && folded[i] <= '9'; ++i) {
        value = (value * 10 + static_cast<std::uint64_t>(folded[i] - '0')) & 0xFFFFFFFFu;
    }
    if (negative) value = (0x100000000ull - value) & 0xFFFFFFFFu;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// extractAllBetween over findText, as the rule states it, with a stop once a
// left-marker position repeats (an empty left marker is found at 1 forever).
inline std::vector<std::string> modelExtractAll(std::string_view text, std::string_view left,
                                                std::string_view right, bool caseSensitive, int maxLength,
                                                int start) {
    std::vector<std::string> out;
    int pos = start;
    int previous = -1;
    for (;;) {
        const int e = modelFind(text, left, pos, !caseSensitive);
        if (e == -1 || (previous != -1 && e <= previous)) break;
        previous = e;
        const int c = e + static_cast<int>(left.size());
        const int f = modelFind(text, right, c, !caseSensitive);
        if (f == -1 || f < c) break;  // an empty right marker is found at 1
        const std::string content =
            modelTrim(text.substr(static_cast<std::size_t>(c - 1), static_cast<std::size_t>(f - c)));
        if (content.empty()) break;
        if (maxLength != 0 && static_cast<long long>(content.size()) > maxLength) break;
        out.push_back(content);
        pos = f;
    }
    return out;
}

// extractBetween on markers already free of the quote placeholder.
inline std::string modelExtractFirst(std::string_view text, std::string_view left, std::string_view right,
                                     int start, bool fold) {
    const int p = modelFind(text, left, start, fold);
    if (p == -1) return {};
    const int c = p + static_cast<int>(left.size());
    const int f = modelFind(text, right, c, fold);
    if (f == -1 || f < c) return {};
    return std::string(text.substr(static_cast<std::size_t>(c - 1), static_cast<std::size_t>(f - c)));
}

// Stops the fuzzer with a readable message: the input is then saved as a crash.
[[noreturn]] inline void mismatch(const char* what) {
    std::fprintf(stderr, "model mismatch: %s\n", what);
    std::abort();
}
#define LUMVAR_FUZZ_CHECK(condition)                            \
    do {                                                        \
        if (!(condition)) ::lumvar::fuzz::mismatch(#condition); \
    } while (false)

}  // namespace lumvar::fuzz
