// The film site's markup: every marker of the search page and of the detail
// page, in one table. The scraping rules cut pages with it (search_rules.h,
// links/detail_rules.h), the fast search walk is built from it and checked
// against it at compile time (result_scan.h), and the page writer that the
// demo site, the tests and the benchmarks share writes pages with it
// (site_markup_writer.h). All markers are ASCII, all texts GBK bytes.
//
// The rules, in full:
//
// Search page (a reply body up to its first NUL byte)
//   found    the page holds kUpdateTime (letter case significant).
//   regions  every piece between kUpdateTime and the next kRegionEnd after
//            it, the end found regardless of ASCII letter case, each trimmed
//            of spaces, as extractAllBetween collects them (the collection
//            stops at the first missing marker or piece that trims to
//            nothing). Only the first region is used.
//   chunks   the first region split at every kEntryEnd (letter case
//            significant); the last chunk is the tail after the last one.
//   rows     one per chunk but the last: field k is the text between the
//            first kSearchFields[k].start in the chunk and the next
//            kSearchFields[k].end after it (extractBetween: letter case
//            significant, untrimmed, "" when a marker is missing).
//
// Detail page
//   blocks   every piece between kDownloadBlock.start and the next
//            kDownloadBlock.end; in each, titles between kLinkTitle's markers
//            and links between kLinkAddress's, every marker found regardless
//            of ASCII letter case and every piece trimmed, each collection
//            ending at its first missing marker or empty piece. Title j pairs
//            with link j; the longer list's surplus is dropped.
//
// Everything is matched at GBK character starts only: a marker byte that is
// the second half of a two-byte character is no marker.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/text/gbk_literals.h"

namespace lumvar::site::markup {

// A piece of text between two markers.
struct Between {
    std::string_view start;
    std::string_view end;
};

// ---- Search page ----

// The last heading of the result list: "更新时间".
inline constexpr std::string_view kUpdateTime = text::gbk::kUpdateTimeMarker;
inline constexpr std::string_view kRegionEnd = "<div id=\"xinxii\">";
inline constexpr Between kResultRegion{kUpdateTime, kRegionEnd};
inline constexpr std::string_view kEntryEnd = "</ol>";

// The fields of an entry, in the order of SearchRow's members.
enum SearchField : int { kName, kType, kResource, kTime, kDetail, kSearchFieldCount };

// As the site writes an entry:
//   <ol><li><a href="DETAIL/">NAME</a></li><li><b>TYPE</b></li>
//   <li><span>RESOURCE</span></li><li><strong>TIME</strong></li></ol>
// so the detail address ends where the name starts.
inline constexpr Between kSearchFields[kSearchFieldCount] = {
    {"/\">", "</a>"},           // name
    {"<b>", "</b>"},            // type
    {"<span>", "</span>"},      // resource
    {"<strong>", "</strong>"},  // update time
    {"<a href=\"", "/\">"},     // detail address, without its last '/'
};

// ---- Detail page ----

// As the site writes a block:
//   <ul class="downurl"><li><a href="LINK" title="TITLE" target="_blank">…</a></li>…
//   </ul><script>echoDown(…)</script>
inline constexpr Between kDownloadBlock{"<ul class=\"downurl\"", "<script>echoDown"};
inline constexpr Between kLinkTitle{"title=\"", "\" target"};
inline constexpr Between kLinkAddress{"href=\"", "\" title"};

}  // namespace lumvar::site::markup
