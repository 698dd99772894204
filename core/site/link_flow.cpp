/*
 * Carries a detail page from its address to the links a user copies. A fetch makes the request and
 * cuts the body at its first NUL byte, then scrapes it; a failed outcome ends it before anything
 * is converted or scraped. The overloads that take a site build on the plain request and add the
 * conversion to GBK and the site's own markers. Rows are numbered in two places, over a page read
 * in place and over finished blocks, and the two must stay in step. Titles and links bound for the
 * clipboard pass through one helper that blanks control bytes.
 */
#include "core/site/link_flow.h"

#include "core/net/url_parts.h"
#include "core/site/site_request.h"
#include "core/text/text_ops.h"

namespace lumvar::site {
namespace {

void appendWithoutControlBytes(std::string& out, std::string_view text) {
    for (const char c : text) {
        // Where char is signed, a GBK byte such as 0xB0 would be negative and pass the test below
        // 0x20; unsigned, it stays 176.
        const auto byte = static_cast<unsigned char>(c);
        // GBK trail bytes are 0x40 and above, so no character loses a byte.
        out += (byte < 0x20 || byte == 0x7F) ? ' ' : c;
    }
}

}  // namespace

bool isSiteRelative(std::string_view detail) { return detail.starts_with('/'); }

std::string resolveDetailAddress(std::string_view detail, std::string_view searchBase) {
    if (!isSiteRelative(detail)) return std::string(detail);
    return net::resolveSiteRelative(detail, searchBase);
}

LinkPage fetchLinkPage(net::Session& session, std::string_view address) {
    net::Reply reply = session.requestPage(address, net::Method::Get);
    // Takes only the error texts out of the reply, so the body is still there to cut and move
    // below.
    LinkPage page{outcomeOf(reply), {}};
    if (page.request.failed()) return page;
    // The page is the body up to its first NUL byte; cutting the body and
    // moving it keeps one copy of the page, not two.
    reply.body.resize(text::bytesToText(reply.body).size());
    page.page = std::move(reply.body);
    return page;
}

LinkOutcome fetchLinks(net::Session& session, std::string_view address) {
    LinkPage fetched = fetchLinkPage(session, address);
    LinkOutcome outcome{fetched.request, std::move(fetched.page), {}};
    if (outcome.request.failed()) return outcome;
    outcome.blocks = scrapeDetailPage(outcome.page);
    return outcome;
}

LinkPage fetchLinkPage(net::Session& session, const site::SiteScraper& site, std::string_view address) {
    LinkPage page = fetchLinkPage(session, address);
    // The cut at the NUL byte has already been made, on the bytes as they arrived.
    if (!page.request.failed()) page.page = site::pageToGbk(site.definition().encoding, std::move(page.page));
    return page;
}

LinkOutcome fetchLinks(net::Session& session, const site::SiteScraper& site, std::string_view address) {
    LinkPage fetched = fetchLinkPage(session, site, address);
    LinkOutcome outcome{fetched.request, std::move(fetched.page), {}};
    if (outcome.request.failed()) return outcome;
    outcome.blocks = site.scrapeDetailPage(outcome.page);
    return outcome;
}

void forEachLinkRow(std::string_view page, const std::function<void(const LinkRow&)>& each) {
    int number = 0;
    forEachDetailBlock(page, [&](const DownloadBlockView& block) {
        for (const LinkEntryView& entry : block.links)
            each(LinkRow{++number, entry.title, entry.link, false});
        ++number;  // the separator's place in the list
        each(LinkRow{0, {}, {}, true});
    });
}

// The rows are valid only while the blocks live unchanged. Blocks of two links and one link give
// the numbers 1, 2, 0, 4, 0: the separators use up 3 and 5 but carry 0.
std::vector<LinkRow> numberedLinkRows(const std::vector<DownloadBlock>& blocks) {
    std::vector<LinkRow> rows;
    int number = 0;
    for (const DownloadBlock& block : blocks) {
        for (const auto& entry : block.links) {
            rows.push_back({++number, std::string_view(entry.title), std::string_view(entry.link), false});
        }
        ++number;  // the separator's place in the list
        rows.push_back({0, {}, {}, true});
    }
    return rows;
}

int linkCount(const std::vector<DownloadBlock>& blocks) {
    int count = 0;
    for (const DownloadBlock& block : blocks) count += static_cast<int>(block.links.size());
    return count;
}

void appendCopyAllLine(std::string& out, const LinkRow& row) {
    if (row.separator) {
        out += "\r\n\r\n";
        return;
    }
    appendWithoutControlBytes(out, row.title);
    out += "  ";
    appendWithoutControlBytes(out, row.link);
    out += "\r\n";
}

std::string copyAllText(const std::vector<LinkRow>& rows) {
    std::string out;
    for (const LinkRow& row : rows) appendCopyAllLine(out, row);
    return out;
}

void appendCopiedLink(std::string& out, std::string_view link) { appendWithoutControlBytes(out, link); }

std::string selectedLinksText(const std::vector<std::string_view>& links) {
    std::string out;
    for (const std::string_view link : links) {
        // Skipped before the newline is added, so an empty link between two others leaves no blank
        // line.
        if (link.empty()) continue;
        if (!out.empty()) out += '\n';
        appendWithoutControlBytes(out, link);
    }
    return out;
}

}  // namespace lumvar::site
