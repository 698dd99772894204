/*
 * Decides whether a link may go to a downloader, and refuses one that names the control address of
 * a configured downloader. A link is checked as written, then unwrapped, and a decoded address
 * goes through the same refusal test. Addresses are compared by host and port alone, where hosts
 * match as text, as names of this machine or as equal numeric addresses, without a name lookup.
 */
#include "core/handoff/handoff_check.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <optional>

#include "core/handoff/link_handoff.h"
#include "core/text/ascii.h"

namespace lumvar::handoff {
namespace {

struct HostPort {
    // The port stays -1 when the URL gives none and its scheme has no default here; two such ports
    // compare equal.
    std::string host;  // lower case, no trailing dot, no brackets
    long port = -1;
};

int hexValue(char c) {
    if (text::ascii::isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Browsers and some URL parsers decode %XX inside a host name.
std::string percentDecoded(std::string_view text) {
    // Decodes in one pass, so "%2531" becomes "%31" and no further. A '%' without two hex digits
    // after it is kept as it stands.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    // Lower-casing comes after decoding, because an escape can yield a capital: "%4C" gives 'L',
    // then 'l'.
    for (char& c : out) c = text::ascii::toLower(c);
    return out;
}

long defaultPort(std::string_view scheme) {
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    if (scheme == "ftp") return 21;
    return -1;
}

// Host and port of `url` with its authority ending at the first of `ends`.
std::optional<HostPort> hostPortOf(std::string_view url, std::string_view ends) {
    // A link without "://", such as a magnet link, has no host to compare and so points at no
    // endpoint.
    const std::size_t marker = url.find("://");
    if (marker == std::string_view::npos) return std::nullopt;
    std::string scheme;
    for (char c : url.substr(0, marker)) scheme += text::ascii::toLower(c);
    std::string_view authority = url.substr(marker + 3);
    authority = authority.substr(0, authority.find_first_of(ends));
    // The last '@' ends the user part, so "a@b@c" names host c.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    HostPort out;
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 address has colons of its own, so the brackets are handled before any search for the
    // port's colon. In "[::1]:6800" close is 4, the host is the 3 characters "::1" and the port is
    // "6800".
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        // A zone ("%25eth0") names an interface, not another host.
        host = host.substr(0, host.find('%'));
        const std::string_view after = authority.substr(close + 1);
        if (after.starts_with(':')) port = after.substr(1);
    } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // Decoding waits until the authority has been split, so an escaped ':' or '@' cannot move the
    // border between user, host and port.
    out.host = percentDecoded(host);
    while (out.host.ends_with('.')) out.host.pop_back();
    // An empty port, as in "host:", counts as the scheme's default, just like a missing one.
    if (port.empty()) {
        out.port = defaultPort(scheme);
    } else {
        long value = 0;
        for (char c : port) {
            // The limit is tested before each digit is added, so value never passes 655359 and
            // cannot overflow. Leading zeros do no harm: "06800" is 6800.
            if (!text::ascii::isDigit(c) || value > 65535) return std::nullopt;
            value = value * 10 + (c - '0');
        }
        out.port = value;
    }
    return out;
}

std::optional<in_addr> ipv4Of(const std::string& host) {
    in_addr address{};
    // inet_aton also reads short, hexadecimal and single-number forms: "127.1", "0x7f000001" and
    // "2130706433" all give 127.0.0.1. A stricter parser would make these look like different
    // hosts.
    if (host.empty() || ::inet_aton(host.c_str(), &address) == 0) return std::nullopt;
    return address;
}

bool isThisMachine(const std::string& host) {
    if (host == "localhost" || host.ends_with(".localhost")) return true;
    if (const std::optional<in_addr> v4 = ipv4Of(host)) {
        // In host order the first octet is the top byte, so the shift matches all of 127.x.x.x;
        // value 0 is the unspecified address 0.0.0.0.
        const std::uint32_t value = ntohl(v4->s_addr);
        return (value >> 24) == 127 || value == 0;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_UNSPECIFIED(&v6)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&v6) || IN6_IS_ADDR_V4COMPAT(&v6)) {
            return v6.s6_addr[12] == 127 ||
                   (v6.s6_addr[12] == 0 && v6.s6_addr[13] == 0 && v6.s6_addr[14] == 0 && v6.s6_addr[15] == 0);
        }
    }
    return false;
}

bool sameHost(const std::string& a, const std::string& b) {
    if (a == b) return true;
    if (isThisMachine(a) && isThisMachine(b)) return true;
    const std::optional<in_addr> v4a = ipv4Of(a);
    const std::optional<in_addr> v4b = ipv4Of(b);
    if (v4a && v4b) return v4a->s_addr == v4b->s_addr;
    in6_addr v6a{};
    in6_addr v6b{};
    // Compares the parsed bytes, as one IPv6 address has many spellings: "::1" and
    // "0:0:0:0:0:0:0:1" are equal.
    return ::inet_pton(AF_INET6, a.c_str(), &v6a) == 1 && ::inet_pton(AF_INET6, b.c_str(), &v6b) == 1 &&
           IN6_ARE_ADDR_EQUAL(&v6a, &v6b);
}

// The reason `address` may not leave, or "".
std::string refusalOf(std::string_view address, const HandoffSettings& settings) {
    if (std::string_view reason = handOffRefusal(address); !reason.empty()) return std::string(reason);
    for (const std::string& endpoint : protectedAddresses(settings)) {
        if (pointsAt(address, endpoint)) return "points at the downloader's control address";
    }
    return {};
}

}  // namespace

std::string withLowerScheme(std::string_view link) {
    std::string out(link);
    const std::size_t colon = out.find(':');
    if (colon == std::string::npos) return out;
    // Only the part before the first ':' changes; paths and encoded payloads after it can depend
    // on case.
    for (std::size_t i = 0; i < colon; ++i) out[i] = text::ascii::toLower(out[i]);
    return out;
}

bool pointsAt(std::string_view link, std::string_view endpoint) {
    // An endpoint that does not parse, such as an empty setting, matches no link.
    const std::optional<HostPort> target = hostPortOf(endpoint, "/?#");
    if (!target) return false;
    // Read as libcurl and aria2 read it, and as a browser does ('\' is '/').
    for (const std::string_view ends : {std::string_view("/?#"), std::string_view("/?#\\")}) {
        const std::optional<HostPort> mine = hostPortOf(link, ends);
        if (mine && mine->port == target->port && sameHost(mine->host, target->host)) return true;
    }
    return false;
}

std::vector<std::string> protectedAddresses(const HandoffSettings& settings) {
    // Every downloader the settings name, whichever target is in force: a
    // route may send a kind of link to any of them, and a torrent client's
    // Web UI or RPC takes a GET as aria2's does.
    return {settings.aria2Rpc, settings.transmissionRpc, settings.qbittorrentUrl};
}

CheckedLink checkLinkToHandOff(std::string_view link, const HandoffSettings& settings) {
    CheckedLink out;
    out.link = withLowerScheme(link);
    // Filled in before the first check, so a link refused early still returns with a usable plain
    // address.
    out.real = {out.link, RealAddress::Kind::Plain};
    out.refusal = refusalOf(link, settings);
    // A refused link is not unwrapped, and its first reason stands.
    if (!out.passed()) return out;
    out.real = realAddressOf(out.link);
    if (out.real.kind == RealAddress::Kind::Undecodable) {
        out.refusal = "the wrapper link does not decode";
    } else if (out.real.kind == RealAddress::Kind::Decoded) {
        // The decoded address gets the same scheme treatment and the same test as the outer link;
        // the prefix on the reason tells which of the two was refused.
        out.real.address = withLowerScheme(out.real.address);
        if (std::string reason = refusalOf(out.real.address, settings); !reason.empty()) {
            out.refusal = "real address " + reason;
        }
    }
    return out;
}

}  // namespace lumvar::handoff
