// Cookie merging for callers that keep their own cookie text.
//
// A cookie text is GBK bytes: name=value entries separated by ";" on input and
// by "; " on output. An entry without "=" is all name. Names compare byte for
// byte, case-sensitive; there is no domain, path or expiry.
//
// mergeCookies removes every half-width and full-width space from both
// variables (storing the results back), then lists the new cookies first, in
// their order, followed by the old cookies whose names the new ones do not use;
// entries ending in "=deleted" are dropped and repeated entries kept once. The
// merged text is stored in `cookieText` and returned. Both empty give "".
// cookieName is the trimmed text before an entry's first "=" (a view into it).
// hasCookieName tells whether some entry of `list` has that name.
// uniqueItems keeps the first of each run of equal items between separators;
// "" gives "".
// indexOfText is the 1-based index of the first item equal to `text`, or -1.
#pragma once

#include <string>
#include <string_view>

#include "core/text/text_ops.h"

namespace lumvar::net {

std::string mergeCookies(std::string& cookieText, std::string& newCookies);
[[nodiscard]] std::string_view cookieName(std::string_view entry);
[[nodiscard]] bool hasCookieName(const text::TextList& list, std::string_view name);
[[nodiscard]] std::string uniqueItems(std::string_view text, std::string_view separator);
[[nodiscard]] int indexOfText(const text::TextList& list, std::string_view text);

}  // namespace lumvar::net
