/*
 * Posts a search over a given transport and scrapes the reply, either into an owned page
 * (fetchSearch) or row by row into a callback (walkSearch). Both look at the body only when the
 * request did not fail; otherwise the page or walk stays empty beside the request's outcome.
 */
#include "search/search_flow.h"

#include "text/codepage.h"
#include "text/text_ops.h"

namespace lumvar {

std::string searchAddress(std::string_view base, std::string_view keyword) {
    return concatText(base, urlEncode(keyword, true, false));
}

SearchOutcome fetchSearch(std::string_view address, const net::Transport& transport) {
    net::Reply reply = net::requestPage(address, net::Method::Post, transport);
    // The outcome is read from the reply before its body is moved out below.
    SearchOutcome outcome{outcomeOf(reply), {}};
    // The body is handed over, not copied: one page-sized block in all.
    if (!outcome.request.failed()) outcome.page = scrapeSearchPage(std::move(reply.body));
    return outcome;
}

SearchWalk walkSearch(std::string_view address, const net::Transport& transport, const RowTaker& take) {
    net::Reply reply = net::requestPage(address, net::Method::Post, transport);
    SearchWalk walk{outcomeOf(reply), {}};
    if (!walk.request.failed()) walk.rows = forEachSearchRow(reply.body, take);
    return walk;
}

bool resultsFound(const SearchPage& page) { return page.found && !page.regions.empty(); }

}  // namespace lumvar
