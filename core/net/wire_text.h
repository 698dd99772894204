// Making texts safe to put into a request line or a header line.
//
// escapeUnsafeBytes percent-encodes ("%" and two upper-case hex digits) every
// byte below 0x21 (control bytes and the space) and 0x7F, so that no text can
// end a line, split the request target or start a header of its own. Every
// other byte, GBK bytes of 0x80 and above included, stays as it is; "" gives "".
#pragma once

#include <string>
#include <cstddef>
#include <string_view>

namespace lumvar::net {

[[nodiscard]] std::string escapeUnsafeBytes(std::string_view text);

}  // namespace lumvar::net

namespace lumvar::net {

// A short, printable excerpt of outside text for a message: at most
// `maxBytes` bytes of the text (cut on a GBK character boundary, then "..."),
// every control byte and DEL written as "\xNN", a backslash and every
// character of `alsoEscaped` with a backslash before it.
[[nodiscard]] std::string quoteExcerpt(std::string_view text, std::size_t maxBytes = 60,
                                       std::string_view alsoEscaped = {});

}  // namespace lumvar::net
