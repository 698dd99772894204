#include "core/site/link_flow.h"

#include "core/net/url_parts.h"
#include "core/text/text_ops.h"

namespace lumvar {
namespace {

void appendWithoutControlBytes(std::string& out, std::string_view text) {
    for (const char c : text) {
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

LinkOutcome fetchLinks(std::string_view address, const net::Transport& transport) {
    net::Reply reply = net::requestPage(address, net::Method::Get, transport);
    LinkOutcome outcome{outcomeOf(reply), {}, {}};
    if (outcome.request.failed()) return outcome;
    // The page is the body up to its first NUL byte; cutting the body and
    // moving it keeps one copy of the page, not two.
    reply.body.resize(bytesToText(reply.body).size());
    outcome.page = std::move(reply.body);
    outcome.blocks = scrapeDetailPage(outcome.page);
    return outcome;
}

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

std::string copyAllText(const std::vector<LinkRow>& rows) {
    std::string out;
    for (const LinkRow& row : rows) {
        if (row.separator) {
            out += "\r\n\r\n";
            continue;
        }
        appendWithoutControlBytes(out, row.title);
        out += "  ";
        appendWithoutControlBytes(out, row.link);
        out += "\r\n";
    }
    return out;
}

std::string selectedLinksText(const std::vector<std::string_view>& links) {
    std::string out;
    for (const std::string_view link : links) {
        if (link.empty()) continue;
        if (!out.empty()) out += '\n';
        appendWithoutControlBytes(out, link);
    }
    return out;
}

}  // namespace lumvar
