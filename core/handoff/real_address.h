// The address a wrapper link carries.
//
// Some sites publish links in a downloader's own wrapper scheme, which no
// general-purpose program opens:
//   thunder://  Base64 of "AA" + address + "ZZ"
//   flashget:// Base64 of "[FLASHGET]" + address + "[FLASHGET]", optionally
//               followed by "&" and anything (dropped)
//   qqdl://     Base64 of the address
// The scheme is matched case-insensitively, surrounding whitespace (space, tab,
// CR, LF, VT, FF) is ignored, and the Base64 may use the standard or URL-safe
// alphabet (or a mix) with or without its "=" padding. Bits left over after the
// last whole byte are ignored.
//
// The decoded bytes are kept as they are (GBK, like every text in the
// program); a wrapper inside a wrapper is unwrapped again, up to
// kMaxWrapperDepth wrappers in all. A link that does not decode (bad Base64,
// wrong wrapper marks, an empty address or one holding a control byte, nesting
// deeper than kMaxWrapperDepth, an address longer than kMaxRealAddressBytes)
// stays exactly as given and is Undecodable. Anything else is Plain and stays
// as given, whitespace included. Pure; no allocation beyond the result.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumvar::handoff {

inline constexpr int kMaxWrapperDepth = 4;
inline constexpr std::size_t kMaxRealAddressBytes = 16 * 1024;

struct RealAddress {
    enum class Kind { Plain, Decoded, Undecodable };
    std::string address;  // the carried address when Decoded, else the link itself
    Kind kind = Kind::Plain;
};

[[nodiscard]] RealAddress realAddressOf(std::string_view link);

// True when `link` (surrounding whitespace ignored) begins with
// "thunder://", "flashget://" or "qqdl://", in any case.
[[nodiscard]] bool isWrapperLink(std::string_view link);

}  // namespace lumvar::handoff
