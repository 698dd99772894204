// The keyword search as one flow, shared by the main window and lumvar-cli:
// the address a keyword is posted to, the request, and what its reply means.
// No Qt.
//
// Keywords and addresses are GBK bytes. A search ends in one of the request
// API's outcomes (net/request.h): a page, which is scraped; or an HTTP error,
// no reply, an invalid address or a timeout, which are failures and never
// read as "nothing found".
#pragma once

#include <string>
#include <string_view>

#include "core/net/request.h"
#include "core/net/session.h"
#include "core/site/request_outcome.h"
#include "core/site/search_rules.h"
#include "core/site/site_scraper.h"

namespace lumvar::site {

// `base` followed by the keyword, percent-encoded byte by byte (a space as
// %20): the address the search page is posted to.
[[nodiscard]] std::string searchAddress(std::string_view base, std::string_view keyword);

struct SearchOutcome {
    RequestOutcome request;
    SearchPage page;  // scraped from a page; empty after a failure
};

// Posts to `address` (an empty body) through the session and scrapes the
// reply up to its first NUL byte when it is a page (a cut page too: its
// outcome says so); `rows` as scrapeSearchPage takes it.
[[nodiscard]] SearchOutcome fetchSearch(net::Session& session, std::string_view address,
                                        EntryRows rows = EntryRows::Cut);

// The search request alone: its outcome and, when it brought a page, the
// reply body as it arrived, for a caller that walks the rows itself
// (forEachSearchRow) and so decides how long the bytes live.
struct SearchReply {
    RequestOutcome request;
    std::string body;  // empty after a failure
};

// The request of fetchSearch, without the scrape.
[[nodiscard]] SearchReply requestSearch(net::Session& session, std::string_view address);

// The same for a site: its search rule's request for `keyword` (GBK) at
// `siteAddress` (site_request.h), the reply converted to GBK from the
// site's encoding and scraped with its markers. For the built-in site the
// request is the one above, to the search address under `siteAddress`.
[[nodiscard]] SearchReply requestSearch(net::Session& session, const site::SiteScraper& site,
                                        std::string_view siteAddress, std::string_view keyword);
[[nodiscard]] SearchOutcome fetchSearch(net::Session& session, const site::SiteScraper& site,
                                        std::string_view siteAddress, std::string_view keyword,
                                        EntryRows rows = EntryRows::Cut);

// True when the page lists results: it names the result column and a result
// region follows. A page that names the column without a region has found
// nothing, exactly like a page without the column.
[[nodiscard]] bool resultsFound(const SearchPage& page);

}  // namespace lumvar::site
