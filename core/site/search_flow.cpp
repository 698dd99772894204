/*
 * Turns a keyword into a search request, sends it through the session and scrapes the reply,
 * either at a ready address or by a site's own definition. On both paths requestSearch settles the
 * outcome and keeps the body only if the request did not fail; fetchSearch then moves that body
 * into the scraper. A failed search therefore carries its reason in `request` beside an empty
 * page.
 */
#include "core/site/search_flow.h"

#include <utility>

#include "core/site/site_request.h"
#include "core/text/codepage.h"
#include "core/text/text_ops.h"

namespace lumvar::site {

std::string searchAddress(std::string_view base, std::string_view keyword) {
    // Only the keyword is encoded, so `base` must already be a valid address up to that point. An
    // '&' in the keyword becomes %26 and cannot start another parameter.
    return text::concatText(base,
                            text::percentEncode(keyword, {.keep = text::UrlEncoding::Keep::Unreserved}));
}

SearchReply requestSearch(net::Session& session, std::string_view address) {
    net::Reply reply = session.requestPage(address, net::Method::Post);
    SearchReply search{outcomeOf(reply), {}};
    if (!search.request.failed()) search.body = std::move(reply.body);
    return search;
}

SearchOutcome fetchSearch(net::Session& session, std::string_view address, EntryRows rows) {
    SearchReply reply = requestSearch(session, address);
    SearchOutcome outcome{std::move(reply.request), {}};
    // The body is handed over, not copied: one page-sized block in all.
    if (!outcome.request.failed()) outcome.page = scrapeSearchPage(std::move(reply.body), rows);
    return outcome;
}

SearchReply requestSearch(net::Session& session, const site::SiteScraper& site, std::string_view siteAddress,
                          std::string_view keyword) {
    const site::SearchRequest request = site::searchRequestFor(site.definition(), siteAddress, keyword);
    net::Reply reply = session.send(site::netRequestOf(request));
    SearchReply search{outcomeOf(reply), {}};
    // Conversion comes after the outcome is known, so a failed reply is never converted and its
    // body stays empty.
    if (!search.request.failed())
        search.body = site::pageToGbk(site.definition().encoding, std::move(reply.body));
    return search;
}

SearchOutcome fetchSearch(net::Session& session, const site::SiteScraper& site, std::string_view siteAddress,
                          std::string_view keyword, EntryRows rows) {
    SearchReply reply = requestSearch(session, site, siteAddress, keyword);
    SearchOutcome outcome{std::move(reply.request), {}};
    if (!outcome.request.failed()) outcome.page = site.scrapeSearchPage(std::move(reply.body), rows);
    return outcome;
}

// A failed search also gives false here, because its page is empty; check `request.failed()` first
// to tell the two apart.
bool resultsFound(const SearchPage& page) { return page.found && !page.regions.empty(); }

}  // namespace lumvar::site
