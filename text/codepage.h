// Percent-encoding and code-page conversion on glibc iconv.
//
// Code page 936 is GBK ("CP936" to iconv, which decodes 0x80 as the euro sign),
// 65001 is UTF-8. The UTF-16 form is a byte buffer of little-endian code units.
// A character the target code page cannot hold becomes "?" instead of ending
// the conversion; a byte sequence that is not valid in the source code page
// becomes U+FFFD (or "?" in a code page without it). An unknown code page gives
// the empty result.
#pragma once

#include <string>
#include <string_view>

#include "text/text_ops.h"

namespace lumvar {

inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageUtf8 = 65001;

// Each byte as '%' and two upper-case hex digits; with `keepUnreserved` the
// bytes '-', '.', '0'-'9', 'A'-'Z', 'a'-'z' stay as they are. With `utf8First`
// the text is converted from GBK to UTF-8 before encoding. "" gives "".
[[nodiscard]] std::string urlEncode(std::string_view text, bool keepUnreserved = false,
                                    bool utf8First = false);

// GBK text to the UTF-8 bytes of the same characters.
[[nodiscard]] std::string ansiToUtf8(std::string_view text);

// The text's UTF-16LE code units read in `codePage`, followed by one zero unit.
[[nodiscard]] Bytes ansiToWide(std::string_view text, int codePage = kCodePageUtf8);

// UTF-16LE code units up to the first zero unit, written in `codePage`.
[[nodiscard]] std::string wideToNarrow(std::string_view utf16le, int codePage = kCodePageGbk);

// Convenience for the boundaries: GBK <-> UTF-8 without the zero unit dance.
[[nodiscard]] std::string gbkToUtf8(std::string_view gbk);
[[nodiscard]] std::string utf8ToGbk(std::string_view utf8);

}  // namespace lumvar
