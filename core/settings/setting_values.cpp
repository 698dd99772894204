/*
 * Checks single setting values and turns the numeric ones into integers. The address checks build
 * on each other: proxyProblem and rpcAddressProblem take off the scheme, the path and, for a
 * proxy, the user part, then hand the rest to hostProblem, which hands a port on to portProblem.
 * They stop at the first problem, so the order of the tests decides which reason the user reads.
 * Nothing here keeps state.
 */
#include "core/settings/setting_values.h"

#include <array>
#include <charconv>

#include "core/net/request_rules.h"
#include "core/text/ascii.h"

namespace lumvar::settings {
namespace {

bool hasControlByte(std::string_view text) {
    for (char c : text) {
        if (text::ascii::isControl(c)) return true;
    }
    return false;
}

// Decimal digits only (no sign, no blanks); nothing when there are none, or
// others, or the number is out of range.
std::optional<unsigned long> decimal(std::string_view text) {
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing bytes: for "12a", from_chars reads 12 and stops at the "a"
    // without an error.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::string> portProblem(std::string_view port) {
    if (port.empty()) return "the port after ':' is missing";
    // Testing the digits first keeps two reasons apart: "80a" is not a number, while "70000", or a
    // number too big for unsigned long, is out of range.
    const bool digits = port.find_first_not_of("0123456789") == std::string_view::npos;
    if (!digits) return "the port is not a number";
    const std::optional<unsigned long> value = decimal(port);
    if (!value || *value < 1 || *value > 65535) return "port out of range (1-65535)";
    return std::nullopt;
}

// `rest` begins right after "://" or is a whole proxy address; gives the
// authority (up to the first '/') and whether a user part was there.
std::string_view authorityOf(std::string_view rest) { return rest.substr(0, rest.find('/')); }

}  // namespace

std::optional<std::string> hostProblem(std::string_view hostPort) {
    if (hostPort.empty()) return "the host is empty";
    if (hasControlByte(hostPort)) return "a host holds no control bytes";
    if (hostPort.find("://") != std::string_view::npos) return "a host is HOST[:PORT], without a scheme";
    if (hostPort.find_first_of("/?#") != std::string_view::npos) return "a host holds no path";
    if (hostPort.find('@') != std::string_view::npos) return "a host holds no user name";
    std::string_view host = hostPort;
    // Unset means there is no port part at all; "h:" sets it to an empty text, which portProblem
    // refuses as missing.
    std::optional<std::string_view> port;
    if (hostPort.front() == '[') {
        // In "[::1]:8080" the "]" is at 4, so host becomes the 3 bytes "::1" and after becomes
        // ":8080".
        const std::size_t close = hostPort.find(']');
        if (close == std::string_view::npos) return "an IPv6 host lacks its ']'";
        host = hostPort.substr(1, close - 1);
        const std::string_view after = hostPort.substr(close + 1);
        if (!after.empty() && after.front() != ':') return "only ':PORT' may follow an IPv6 host";
        if (!after.empty()) port = after.substr(1);
        if (host.find(':') == std::string_view::npos) return "not an IPv6 address in brackets";
        for (char c : host) {
            if (!net::isIpv6Byte(c)) return "not an IPv6 address in brackets";
        }
    } else {
        const std::size_t colon = hostPort.find(':');
        if (colon != std::string_view::npos) {
            if (hostPort.find(':', colon + 1) != std::string_view::npos) {
                return "an IPv6 host goes in brackets, e.g. [::1]:8080";
            }
            host = hostPort.substr(0, colon);
            port = hostPort.substr(colon + 1);
        }
        if (host.empty()) return "the host is empty";
        for (char c : host) {
            if (!net::isHostNameByte(c)) return "a host name is letters, digits, '-', '.' and '_'";
        }
    }
    if (port) return portProblem(*port);
    return std::nullopt;
}

std::optional<std::string> proxyProblem(std::string_view url) {
    if (url.empty()) return "the proxy is empty (\"none\" means no proxy)";
    if (hasControlByte(url) || url.find(' ') != std::string_view::npos) {
        return "a proxy address holds no spaces or control bytes";
    }
    std::string_view rest = url;
    if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
        if (!net::isProxyScheme(url.substr(0, scheme))) {
            return "the proxy's scheme is not http, https, socks4, socks4a, socks5 or socks5h";
        }
        rest = url.substr(scheme + 3);
    }
    std::string_view authority = authorityOf(rest);
    // The one extra byte allows a closing "/": "h:1080/" has 7 bytes against 6 in the authority
    // and passes, "h:1080/x" does not.
    if (rest.size() > authority.size() + 1) return "a proxy address holds no path";
    // The last "@" ends the user part, so a password may itself hold an "@".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    return hostProblem(authority);
}

std::optional<std::string> rpcAddressProblem(std::string_view url) {
    if (hasControlByte(url) || url.find(' ') != std::string_view::npos) {
        return "an address holds no spaces or control bytes";
    }
    std::string_view rest;
    if (url.starts_with("http://")) {
        rest = url.substr(7);
    } else if (url.starts_with("https://")) {
        rest = url.substr(8);
    } else {
        return "the address begins with http:// or https://";
    }
    // No user part is cut off here, so an address with "@" in its authority fails in hostProblem,
    // as does a "?" that comes before any "/".
    const std::string_view authority = authorityOf(rest);
    for (char c : rest.substr(authority.size())) {
        if (text::ascii::isLeadByte(c)) return "the path is ASCII";
    }
    return hostProblem(authority);
}

std::optional<long> parseSeconds(std::string_view text) {
    const std::optional<unsigned long> value = decimal(text);
    if (!value || *value < 1 || *value > 86400) return std::nullopt;
    return static_cast<long>(*value);
}

std::optional<std::size_t> parsePageSizeLimit(std::string_view text) {
    const std::optional<unsigned long> value = decimal(text);
    if (!value || *value < 1024 || *value > (1UL << 30)) return std::nullopt;
    return static_cast<std::size_t>(*value);
}

bool holdsPassword(std::string_view url) {
    const std::string masked = net::maskedAddress(url);
    if (masked.size() == url.size()) return false;
    const std::size_t scheme = url.find("://");
    const std::size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    // What the mask dropped: "user:password@" or "user@".
    return url.substr(start, url.size() - masked.size()).find(':') != std::string_view::npos;
}

}  // namespace lumvar::settings
