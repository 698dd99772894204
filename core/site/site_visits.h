// The requests of one run to one prepared site: the first of its addresses
// that answers (the others are mirrors, tried in order while a request gets
// no reply, times out or has an invalid address: an HTTP error is an answer),
// and the definition's least time between two requests, waited out here.
// No Qt.
//
// Keywords and detail addresses are GBK bytes, as in search_flow.h and
// link_flow.h. Not thread-safe: one visit per worker or run.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/session.h"
#include "core/site/link_flow.h"
#include "core/site/search_flow.h"
#include "core/site/site_scraper.h"

namespace lumvar::site {

class SiteVisits {
public:
    // `addresses` in the order to try; empty: the definition's.
    SiteVisits(net::Session& session, const SiteScraper& site, std::vector<std::string> addresses = {});

    // The site's search for `keyword` on the first address that answers.
    [[nodiscard]] SearchReply search(std::string_view keyword);

    // The detail page at `detail`: a site-relative address resolved against
    // the address that answered before, else each address in turn.
    [[nodiscard]] LinkOutcome links(std::string_view detail);

    // The address that answered last; empty until one did.
    [[nodiscard]] const std::string& answered() const { return m_answered; }
    // The last address tried (the one a failure is told of).
    [[nodiscard]] const std::string& lastTried() const { return m_lastTried; }
    [[nodiscard]] const std::vector<std::string>& addresses() const { return m_addresses; }

    // Every request sent, in order: where to, and how it ended.
    struct Try {
        std::string address;
        RequestOutcome outcome;
    };
    [[nodiscard]] const std::vector<Try>& tries() const { return m_tries; }

private:
    // Waits until the definition's delay has passed since the last request.
    void pace();
    // A failure a mirror may mend: the address did not answer at all.
    [[nodiscard]] static bool unanswered(const RequestOutcome& outcome);
    // The addresses to try, the one that answered first.
    [[nodiscard]] std::vector<std::string> order() const;

    net::Session& m_session;
    const SiteScraper& m_site;
    std::vector<std::string> m_addresses;
    std::string m_answered;
    std::string m_lastTried;
    std::vector<Try> m_tries;
    std::optional<std::chrono::steady_clock::time_point> m_lastRequest;
};

}  // namespace lumvar::site
