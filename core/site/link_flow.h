// The link collection as one flow, shared by the link window and lumvar-cli:
// where a result's detail page is fetched from, the request, the numbered rows
// of its links and the text "Copy all" puts on the clipboard. No Qt.
//
// Texts are GBK bytes. Rows are numbered as the link window lists them: every
// download block ends with a separator row, which takes a number of its own,
// so the first block's links are 1..n, n + 1 is its separator and the second
// block's first link is n + 2.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/site/detail_rules.h"
#include "core/net/request.h"
#include "core/net/session.h"
#include "core/site/request_outcome.h"
#include "core/site/site_scraper.h"

namespace lumvar::site {

// A site-relative detail address ("/movie/1") resolved against the scheme and
// host of the search address; any other address is taken as it stands.
[[nodiscard]] std::string resolveDetailAddress(std::string_view detail, std::string_view searchBase);

// True when resolveDetailAddress needs the search address at all.
[[nodiscard]] bool isSiteRelative(std::string_view detail);

struct LinkOutcome {
    RequestOutcome request;
    std::string page;  // the page up to its first NUL byte; empty after a failure
    std::vector<DownloadBlock> blocks;
};

// GETs `address` through the session and scrapes the reply when it is a page
// (a cut page too: its outcome says so).
[[nodiscard]] LinkOutcome fetchLinks(net::Session& session, std::string_view address);

// The request of fetchLinks without the scrape: the page stays one copy of
// its bytes, to be read in place (forEachLinkRow).
struct LinkPage {
    RequestOutcome request;
    std::string page;  // up to its first NUL byte; empty after a failure
};
[[nodiscard]] LinkPage fetchLinkPage(net::Session& session, std::string_view address);

// The same for a site: the page converted to GBK from the site's encoding
// and scraped with its markers.
[[nodiscard]] LinkPage fetchLinkPage(net::Session& session, const site::SiteScraper& site,
                                     std::string_view address);
[[nodiscard]] LinkOutcome fetchLinks(net::Session& session, const site::SiteScraper& site,
                                     std::string_view address);

// One row of the link list. A separator row has number 0 and empty texts.
// Title and link are views into the blocks they were numbered from.
struct LinkRow {
    int number = 0;
    std::string_view title;
    std::string_view link;
    bool separator = false;

    friend bool operator==(const LinkRow&, const LinkRow&) = default;
};

// Every link of every block in order, numbered, with a separator row after
// each block (also after a block without links).
[[nodiscard]] std::vector<LinkRow> numberedLinkRows(const std::vector<DownloadBlock>& blocks);

// The rows numberedLinkRows gives for the blocks of `page`, handed over one at
// a time with their texts as views into `page`: a page of millions of links
// is never held as a second list of its entries.
void forEachLinkRow(std::string_view page, const std::function<void(const LinkRow&)>& each);

// Link rows over all blocks, separators not counted.
[[nodiscard]] int linkCount(const std::vector<DownloadBlock>& blocks);

// What "Copy all" copies: "title  link" and CR LF for every link row, two
// more CR LF for every separator row. A control byte (below 0x20, or 0x7F)
// inside a title or a link becomes a space, so a page cannot add lines of
// its own to the copied text.
[[nodiscard]] std::string copyAllText(const std::vector<LinkRow>& rows);

// copyAllText's part for one row, appended to `out`.
void appendCopyAllLine(std::string& out, const LinkRow& row);

// What copying several selected links copies: the links, one per line,
// joined by "\n"; empty links (separator rows) are left out, and control
// bytes inside a link become spaces as in copyAllText.
// Copying one link follows the same rule.
[[nodiscard]] std::string selectedLinksText(const std::vector<std::string_view>& links);

// One link as every copy writes it (control bytes as spaces), appended to
// `out`.
void appendCopiedLink(std::string& out, std::string_view link);

}  // namespace lumvar::site
