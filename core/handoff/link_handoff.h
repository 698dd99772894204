// Which scraped links may be handed to the system.
//
// A link comes from a remote page; handed on unchecked, a "file:" link or a
// bare path would let that page open local files or programs. Only the
// schemes download tools use pass: http, https, ftp, magnet, ed2k, thunder,
// flashget and qqdl, compared case-insensitively.
#pragma once

#include <string_view>

namespace lumvar::handoff {

// True when `link` has one of those schemes, holds no control byte, does
// not begin with "-" (which a handler could take for an option) and holds
// only GBK (it leaves as UTF-8, and would not be the page's link otherwise).
[[nodiscard]] bool isHandOffSafe(std::string_view link);

// Why isHandOffSafe refuses `link`: a short English reason ("not a download
// scheme", ...); empty when it passes.
[[nodiscard]] std::string_view handOffRefusal(std::string_view link);

// The scheme of `link` in lower case (the text before the first ":"), as long
// as it is one of the download schemes above; empty otherwise.
[[nodiscard]] std::string_view downloadSchemeOf(std::string_view link);

}  // namespace lumvar::handoff
