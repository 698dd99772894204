// Making texts safe to put into a request line or a header line.
//
// escapeUnsafeBytes percent-encodes ("%" and two upper-case hex digits) every
// byte below 0x21 (control bytes and the space) and 0x7F, so that no text can
// end a line, split the request target or start a header of its own. Every
// other byte, GBK bytes of 0x80 and above included, stays as it is; "" gives "".
#pragma once

#include <string>
#include <string_view>

namespace lumvar::net {

[[nodiscard]] std::string escapeUnsafeBytes(std::string_view text);

}  // namespace lumvar::net
