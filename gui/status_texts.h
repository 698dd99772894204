// The final status texts both windows show in red, GBK, in the language in
// force (gui/ui_text.h).
#pragma once

#include <string>

#include "core/site/request_outcome.h"

namespace lumvar {

// "亲，已搜索完毕！  共找到  N  个内容。"
[[nodiscard]] std::string countStatusText(int count);

// What a failed request says: the site could not be reached (no reply, a
// timeout), the address is invalid (refused before sending), or the HTTP
// error with its status code. With
// `earlierRowsShown`, a note follows that the list still holds the rows of an
// earlier search. For a request that failed.
[[nodiscard]] std::string failureStatusText(const RequestOutcome& request, bool earlierRowsShown);

}  // namespace lumvar
