// Which scraped links may be handed to the system.
//
// A link comes from a remote page; handed on unchecked, a "file:" link or a
// bare path would let that page open local files or programs. Only the
// schemes download tools use pass: http, https, ftp, magnet, ed2k, thunder,
// flashget and qqdl, compared case-insensitively.
#pragma once

#include <string_view>

namespace lumvar {

// True when `link` has one of those schemes, holds no control byte and does
// not begin with "-" (which a handler could take for an option).
[[nodiscard]] bool isHandOffSafe(std::string_view link);

}  // namespace lumvar
