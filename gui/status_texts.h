// The final status texts both windows show in red, GBK, in the language in
// force (gui/ui_text.h).
#pragma once

#include <string>

#include "core/site/empty_search.h"
#include "core/site/request_outcome.h"

namespace lumvar::gui {

// "亲，已搜索完毕！  共找到  N  个内容。"; with `pageCut`, a note follows that
// the page was cut at the size limit (or broke off) and only what arrived is
// listed.
[[nodiscard]] std::string countStatusText(int count, bool pageCut = false);

// "亲，筛选后显示  S  个，共  N  个内容。": the filter shows S of the N rows.
[[nodiscard]] std::string filteredCountStatusText(int shown, int listed);

// "亲，没有找到你想要的内容哦！"; with `pageCut`, the note of countStatusText:
// the page was cut before its results could be read.
[[nodiscard]] std::string nothingFoundStatusText(bool pageCut = false);

// Why a search on a site definition listed nothing: the marker the page
// lacks (named as the definition file names it), a challenge or block page,
// another encoding; nothingFoundStatusText for the rest.
[[nodiscard]] std::string emptySearchStatusText(const site::EmptySearchReason& reason, bool pageCut = false);

// What a failed request says: the site could not be reached (no reply, a
// timeout), the address is invalid (refused before sending), or the HTTP
// error with its status code. With
// `earlierRowsShown`, a note follows that the list still holds the rows of an
// earlier search. For a request that failed.
[[nodiscard]] std::string failureStatusText(const site::RequestOutcome& request, bool earlierRowsShown);

// Why a failed request failed, for the status line's tooltip: the reason,
// the address tried and libcurl's own words, one per line ("原因：…",
// "地址：…", "详情：…"; a line whose part is unknown is left out). Empty for a
// request that brought a page.
[[nodiscard]] std::string failureTooltipText(const site::RequestOutcome& request);

}  // namespace lumvar::gui
