// Text operations: the searching, slicing, splitting and conversion rules that
// every request, header, cookie and scraping rule of the program rests on.
//
// A text is a run of GBK (code page 936) bytes held in a std::string or viewed
// through a std::string_view; the empty text and an absent text are one value.
// A byte buffer (`Bytes`) is the same container but may hold NUL bytes.
//
// GBK stepping: a byte below 0x80 is a one-byte character; a byte of 0x80 or
// above starts a two-byte character together with the byte after it, whatever
// that byte is. Scanning operations try matches only at character starts. A
// lead byte that is the last byte of a text is a "dangling first half".
//
// Positions are 1-based byte positions; a find with no match gives -1. Counts
// are bytes. Slicing operations count bytes only and may cut a character.
//
// Results that are a piece of the input come back as views into it; results
// that are built come back as new strings. No operation changes its arguments
// and none reads outside them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/letter_case.h"

namespace lumvar::text {

using Text = std::string;
using Bytes = std::string;
// Items are numbered from 1 in the program's rules: item i is list[i - 1].
using TextList = std::vector<std::string>;
// Pieces that point into the text they were cut from.
using TextViews = std::vector<std::string_view>;

[[nodiscard]] int textLength(std::string_view text);
[[nodiscard]] int bytesLength(std::string_view bytes);

// Negative, 0 or positive as a sorts before, equal to or after b; bytes compare
// as unsigned values and a proper beginning sorts first.
[[nodiscard]] int compareText(std::string_view a, std::string_view b);

// Position of the first match at or after `start`, or -1. A start of 1, 0 or
// below searches from the beginning; a later start begins that many bytes in,
// as if a character began there. An empty `what` gives 1 while a byte is left
// to scan. Case-insensitive folds only ASCII 'A'..'Z', on every compared byte.
[[nodiscard]] int findText(std::string_view text, std::string_view what, int start = 1,
                           bool caseInsensitive = false);

// findText's rule with 0-based offsets: the offset of the first match at or
// after `from` (taken as a character start), or npos. An empty `what` is found
// at `from` while `from` is inside the text.
[[nodiscard]] std::size_t findOffset(std::string_view text, std::string_view what, std::size_t from = 0,
                                     LetterCase letterCase = LetterCase::Exact);
// findTextReverse's rule over the whole text with 0-based offsets: the offset
// of the last match, or npos. An empty `what` is found at the text's end.
[[nodiscard]] std::size_t findLastOffset(std::string_view text, std::string_view what,
                                         LetterCase letterCase = LetterCase::Exact);
// Whether findOffset finds `what` anywhere in `text`.
[[nodiscard]] bool containsText(std::string_view text, std::string_view what,
                                LetterCase letterCase = LetterCase::Exact);

// Position of the last match lying wholly before `end`, or -1. Omitted `end`
// searches the whole text; an explicit end e limits the window to the first
// min(max(e - 1, 0), length) bytes, so an end of 1 or less finds nothing.
[[nodiscard]] int findTextReverse(std::string_view text, std::string_view what,
                                  std::optional<int> end = std::nullopt, bool caseInsensitive = false);

// Empty for count <= 0; else the first / last min(count, length) bytes.
[[nodiscard]] std::string_view leftText(std::string_view text, int count);
[[nodiscard]] std::string_view rightText(std::string_view text, int count);
// Empty when start < 1, start > length or count <= 0.
[[nodiscard]] std::string_view midText(std::string_view text, int start, int count);
// The longest start of `text` of at most `maxBytes` bytes that does not end
// between the two bytes of a character (read from the text's start).
[[nodiscard]] std::string_view excerptOf(std::string_view text, std::size_t maxBytes);

// One-byte 'A'..'Z' made small; two-byte characters copied whole.
[[nodiscard]] std::string lowerText(std::string_view text);
// Without leading and trailing spaces (0x20 and the full-width 0xA1 0xA1). A
// dangling first half at the end is dropped instead, keeping spaces before it.
[[nodiscard]] std::string_view trimText(std::string_view text);
// Without any half-width or full-width space; a dangling first half is dropped.
[[nodiscard]] std::string removeSpaces(std::string_view text);

// Occurrences of `from` replaced by `to`, scanning from `start`; a limit that is
// omitted or negative never stops replacing, a limit of 0 replaces nothing.
// Matches never overlap and replaced text is not searched again.
[[nodiscard]] std::string replaceText(std::string_view text, std::string_view from, std::string_view to = {},
                                      int start = 1, std::optional<int> limit = std::nullopt,
                                      bool caseSensitive = true);

// Pieces between delimiters: an empty item before a leading delimiter and
// between adjacent ones, none after a trailing one. An empty text or a limit of
// 0 or less gives no item; an empty delimiter gives the whole text as one item.
[[nodiscard]] TextList splitText(std::string_view text, std::string_view delimiter = ",",
                                 std::optional<int> limit = std::nullopt);
// The same pieces as views into `text`, without copying them.
[[nodiscard]] TextViews splitTextViews(std::string_view text, std::string_view delimiter = ",",
                                       std::optional<int> limit = std::nullopt);

// Full-width forms folded to half-width, then leading white space, a sign and
// decimal digits; no digit gives 0. Accumulates in 32 bits and wraps.
[[nodiscard]] std::int32_t textToInt(std::string_view text);

// "%d" and "%.13g" forms.
[[nodiscard]] std::string numberToText(std::int32_t value);
[[nodiscard]] std::string numberToText(double value);

// The bytes up to, not including, the first NUL byte (a view into `bytes`).
[[nodiscard]] std::string_view bytesToText(std::string_view bytes);
[[nodiscard]] Bytes textToBytes(std::string_view text);
// The first min(count, length) bytes; empty for count <= 0.
[[nodiscard]] std::string_view leftBytes(std::string_view bytes, int count);
// Count spaces / count zero bytes; empty for count <= 0.
[[nodiscard]] std::string blankText(int count);
[[nodiscard]] Bytes blankBytes(int count);
// "%X" of 0..255: no leading zero, upper-case digits. Other values give "".
[[nodiscard]] std::string byteToHex(int value);
// The one byte `code`; 0 (and values outside 1..255) give the empty text.
[[nodiscard]] std::string charFromCode(int code);

// The arguments joined in order.
template <typename... Parts>
[[nodiscard]] std::string concatText(const Parts&... parts) {
    std::string out;
    out.reserve((std::string_view(parts).size() + ... + 0));
    (out.append(std::string_view(parts)), ...);
    return out;
}
template <typename... Parts>
[[nodiscard]] Bytes concatBytes(const Parts&... parts) {
    return concatText(parts...);
}

}  // namespace lumvar::text
