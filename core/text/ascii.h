// Byte predicates and folding for ASCII, independent of the C locale.
//
// Every function takes a byte as `char` or `unsigned char`; bytes of 0x80 and
// above are never ASCII (they begin a two-byte GBK character), so unlike
// <cctype> these are defined for every value a `char` can hold.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumvar::text::ascii {

[[nodiscard]] constexpr unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }

[[nodiscard]] constexpr bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
[[nodiscard]] constexpr bool isLower(char c) { return c >= 'a' && c <= 'z'; }
[[nodiscard]] constexpr bool isAlpha(char c) { return isUpper(c) || isLower(c); }
[[nodiscard]] constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
[[nodiscard]] constexpr bool isAlnum(char c) { return isAlpha(c) || isDigit(c); }
// Space, tab, line feed, vertical tab, form feed, carriage return.
[[nodiscard]] constexpr bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
[[nodiscard]] constexpr bool isControl(char c) { return byteOf(c) < 0x20 || byteOf(c) == 0x7F; }
// A byte of 0x80 or above: the first byte of a two-byte GBK character.
[[nodiscard]] constexpr bool isLeadByte(char c) { return byteOf(c) >= 0x80; }

// 'A'..'Z' to 'a'..'z'; every other byte unchanged.
[[nodiscard]] constexpr char toLower(char c) { return isUpper(c) ? static_cast<char>(c + ('a' - 'A')) : c; }

// `text` without white bytes (isWhite) at either end.
[[nodiscard]] constexpr std::string_view trimWhite(std::string_view text) {
    while (!text.empty() && isWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back())) text.remove_suffix(1);
    return text;
}

// Whether `text` begins with `lowerPrefix` (written in lower case), letters
// in either case.
[[nodiscard]] constexpr bool startsWithFolded(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        if (toLower(text[i]) != lowerPrefix[i]) return false;
    }
    return true;
}

}  // namespace lumvar::text::ascii
