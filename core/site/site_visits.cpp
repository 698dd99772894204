/*
 * Walks a list of mirror addresses for each search or detail page, pausing before every request
 * and stopping at the first address that replies. The address that replied is remembered and goes
 * first in the next walk, so searches and detail pages share one preference. When none replies,
 * the caller gets the last failure and the remembered address stays as it was.
 */
#include "core/site/site_visits.h"

#include <thread>
#include <utility>

namespace lumvar::site {

SiteVisits::SiteVisits(net::Session& session, const SiteScraper& site, std::vector<std::string> addresses)
    : m_session(session), m_site(site), m_addresses(std::move(addresses)) {
    if (m_addresses.empty()) m_addresses = site.definition().addresses;
}

void SiteVisits::pace() {
    const auto now = std::chrono::steady_clock::now();
    if (m_lastRequest) {
        const auto due = *m_lastRequest + m_site.definition().delay;
        if (due > now) std::this_thread::sleep_for(due - now);
    }
    // The clock is read again after the sleep, so the delay runs from one request's start to the
    // next: with a delay of 2 s, a request that took 3 s causes no wait.
    m_lastRequest = std::chrono::steady_clock::now();
}

bool SiteVisits::unanswered(const RequestOutcome& outcome) {
    return outcome.reply == net::ReplyKind::NoReply || outcome.reply == net::ReplyKind::TimedOut ||
           outcome.reply == net::ReplyKind::InvalidAddress;
}

std::vector<std::string> SiteVisits::order() const {
    if (m_answered.empty()) return m_addresses;
    // With addresses A, B, C and B answered, the order is B, A, C.
    std::vector<std::string> order{m_answered};
    for (const std::string& address : m_addresses) {
        if (address != m_answered) order.push_back(address);
    }
    return order;
}

SearchReply SiteVisits::search(std::string_view keyword) {
    SearchReply reply;
    for (const std::string& address : order()) {
        pace();
        m_lastTried = address;
        reply = requestSearch(m_session, m_site, address, keyword);
        m_tries.push_back({address, reply.request});
        if (!unanswered(reply.request)) {
            m_answered = address;
            break;
        }
    }
    return reply;
}

LinkOutcome SiteVisits::links(std::string_view detail) {
    // A full address names its own host, so it gets one try and leaves m_answered alone.
    if (!isSiteRelative(detail)) {
        pace();
        m_lastTried = std::string(detail);
        LinkOutcome outcome = fetchLinks(m_session, m_site, detail);
        m_tries.push_back({m_lastTried, outcome.request});
        return outcome;
    }
    LinkOutcome outcome;
    for (const std::string& address : order()) {
        pace();
        m_lastTried = resolveDetailAddress(detail, address);
        outcome = fetchLinks(m_session, m_site, m_lastTried);
        m_tries.push_back({m_lastTried, outcome.request});
        if (!unanswered(outcome.request)) {
            // Keeps the site address, not the resolved page address in m_lastTried, because
            // order() compares it with m_addresses.
            m_answered = address;
            break;
        }
    }
    return outcome;
}

}  // namespace lumvar::site
