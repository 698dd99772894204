#include "core/site/search_flow.h"

#include <utility>

#include "core/text/codepage.h"
#include "core/text/text_ops.h"

namespace lumvar {

std::string searchAddress(std::string_view base, std::string_view keyword) {
    return concatText(base, urlEncode(keyword, {.keepUnreserved = true}));
}

SearchReply requestSearch(std::string_view address, const net::Transport& transport) {
    net::Reply reply = net::requestPage(address, net::Method::Post, transport);
    SearchReply search{outcomeOf(reply), {}};
    if (!search.request.failed()) search.body = std::move(reply.body);
    return search;
}

SearchOutcome fetchSearch(std::string_view address, const net::Transport& transport) {
    SearchReply reply = requestSearch(address, transport);
    SearchOutcome outcome{std::move(reply.request), {}};
    // The body is handed over, not copied: one page-sized block in all.
    if (!outcome.request.failed()) outcome.page = scrapeSearchPage(std::move(reply.body));
    return outcome;
}

bool resultsFound(const SearchPage& page) { return page.found && !page.regions.empty(); }

}  // namespace lumvar
