// lumvar-cli's output: the scraped rows as tab-separated lines or as one JSON
// document.
//
// Field texts come in as the scraping rules cut them out of the page (GBK
// bytes) and go out as UTF-8; a byte that is not valid GBK shows as U+FFFD,
// never dropped. Every result ends with a line feed unless it is empty.
//
// Tab-separated: one line per row, fields joined by a tab. A tab, CR or LF
// inside a field becomes a space, so a row is always one line.
//
// JSON: one document on one line. Strings escape '"', '\' and every byte below
// 0x20 (\b \f \n \r \t, else \u00XX); all other characters are written as
// UTF-8.
//
// Link numbers are positions in the link window's list, where every download
// block ends with an empty row: the first block's links are 1..n, n + 1 is its
// separator, the second block's first link is n + 2.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "links/detail_rules.h"
#include "search/search_rules.h"

namespace lumvar::cli {

// "number, name, type, resource, update time, detail address" per row.
[[nodiscard]] std::string searchTsv(const SearchPage& page);
// {"found": b, "count": N, "rows": [{"number": 1, "name": ..., "type": ...,
//  "resource": ..., "time": ..., "detail": ...}]}
[[nodiscard]] std::string searchJson(const SearchPage& page);

// "number, title, link" per link; an empty line between blocks.
[[nodiscard]] std::string linksTsv(const std::vector<DownloadBlock>& blocks);
// {"count": N, "blocks": [[{"number": 1, "title": ..., "link": ...}], []]}
[[nodiscard]] std::string linksJson(const std::vector<DownloadBlock>& blocks);
// The links alone, one per line; an empty link is left out.
[[nodiscard]] std::string linksOnly(const std::vector<DownloadBlock>& blocks);

// Link rows over all blocks, separators not counted.
[[nodiscard]] int linkCount(const std::vector<DownloadBlock>& blocks);

// `utf8` quoted and escaped as a JSON string.
[[nodiscard]] std::string jsonString(std::string_view utf8);

}  // namespace lumvar::cli
