#include "core/net/url_parts.h"

#include <algorithm>

#include "core/text/extract.h"
#include "core/text/text_ops.h"

namespace lumvar::net {
namespace {

constexpr std::string_view kHttpMarker = "http://";
constexpr std::string_view kHttpsMarker = "https://";
constexpr std::size_t kNone = std::string_view::npos;

// Searches step over GBK characters like every text rule (findOffset).
bool isIpv6Literal(std::string_view host) { return host.starts_with('[') && text::containsText(host, "]"); }

// Where the port's ":" is in a host that may still carry one: the first ":",
// or for an IPv6 literal the ":" right after its "]". npos: none.
std::size_t portColonOf(std::string_view host) {
    if (isIpv6Literal(host)) {
        const std::size_t close = text::findOffset(host, "]");
        return close + 1 < host.size() && host[close + 1] == ':' ? close + 1 : kNone;
    }
    return text::findOffset(host, ":");
}

std::string withoutPort(std::string host) {
    const std::size_t colon = portColonOf(host);
    if (colon != kNone) host.resize(colon);
    return host;
}

// The host with its port, from a lower-cased address, and where in the address
// the host search begins (right after the scheme marker the host was taken
// from, else the first byte: searching from the first byte would find a host
// such as "h" or "tp" inside "http://" itself).
struct SchemeHost {
    std::string hostAndPort;
    std::size_t searchFrom = 0;
};

SchemeHost hostByScheme(std::string text) {
    if (text.empty() || text.back() != '/') text += '/';
    SchemeHost out;
    std::string_view marker = kHttpMarker;
    if (text.starts_with(kHttpsMarker)) {
        marker = kHttpsMarker;
        out.searchFrom = kHttpsMarker.size();
    } else if (const std::size_t http = text::findOffset(text, kHttpMarker); http != kNone) {
        out.searchFrom = http + kHttpMarker.size();
    } else {
        text.insert(0, kHttpMarker);
    }
    out.hostAndPort = std::string(text::extractBetween(text, marker, "/"));
    return out;
}

std::string rootDomainOf(const std::string& host) {
    const text::TextList labels = text::splitText(host, ".");
    if (labels.size() <= 1) return host;
    return text::concatText(labels[labels.size() - 2], ".", labels.back());
}

// The last "." among the first `window` bytes of `text`, or npos.
std::size_t lastDotWithin(std::string_view text, std::size_t window) {
    return window == kNone ? kNone : text::findLastOffset(text.substr(0, window), ".");
}

std::string hostByLabelCount(std::string_view address, int labelCount, bool rootDomain) {
    std::string text =
        text::replaceText(text::replaceText(text::lowerText(address), kHttpMarker), kHttpsMarker);
    text.resize(std::min(text::findOffset(text, "/"), text.size()));

    // Labels are counted from the right; a "." that is the last byte is no
    // separator.
    std::size_t b = text.empty() ? 0 : text.size() - 1;
    for (int i = 0; i < labelCount && b != kNone; ++i) b = lastDotWithin(text, b);
    const std::size_t e = lastDotWithin(text, b);
    if (rootDomain) {
        return e == kNone ? text : text.substr(e + 1);
    }
    if (e != kNone) {
        const std::size_t f = lastDotWithin(text, e);
        if (f != kNone) return text.substr(f + 1);
    }
    return text;
}

int portOf(bool secure, std::string_view hostAndPort) {
    // A plain host's port follows its last ":"; an IPv6 literal's follows the
    // ":" after its "]".
    const std::size_t colon =
        isIpv6Literal(hostAndPort) ? portColonOf(hostAndPort) : text::findLastOffset(hostAndPort, ":");
    if (colon == kNone) return secure ? 443 : 80;
    return text::textToInt(hostAndPort.substr(colon + 1));
}

std::string objectOf(std::string_view address, std::string_view host, std::size_t searchFrom) {
    // The host is found again in the address as written, letters of any case;
    // an empty host counts as found at the first byte, so the object then
    // begins at the address's first "/".
    std::size_t hostAt = host.empty() && searchFrom < address.size()
                             ? 0
                             : text::findOffset(address, host, searchFrom, text::LetterCase::Ignore);
    if (hostAt == kNone) hostAt = searchFrom;
    const std::size_t slash = text::findOffset(address, "/", hostAt, text::LetterCase::Ignore);
    if (slash == kNone) return "/";
    return std::string(address.substr(slash));
}

}  // namespace

AddressParts splitAddress(std::string_view address) {
    SchemeHost scheme = hostByScheme(text::lowerText(address));
    AddressParts parts;
    parts.secure = text::lowerText(address.substr(0, 5)) == "https";
    parts.host = withoutPort(scheme.hostAndPort);
    parts.port = portOf(parts.secure, scheme.hostAndPort);
    parts.object = objectOf(address, parts.host, scheme.searchFrom);
    parts.hostAndPort = std::move(scheme.hostAndPort);
    return parts;
}

std::string hostOfUrl(std::string_view address, const HostOptions& options) {
    std::string host;
    if (options.labelCount) {
        host = hostByLabelCount(address, *options.labelCount, options.rootDomain);
    } else {
        host = hostByScheme(text::lowerText(address)).hostAndPort;
        if (options.rootDomain) host = rootDomainOf(host);
    }
    return options.keepPort ? host : withoutPort(std::move(host));
}

int portOfUrl(std::string_view address) { return splitAddress(address).port; }

std::string pathOfUrl(std::string_view address) { return splitAddress(address).object; }

std::string resolveSiteRelative(std::string_view address, std::string_view base) {
    if (!address.starts_with('/')) return std::string(address);
    const std::string_view scheme =
        text::lowerText(base.substr(0, kHttpsMarker.size())) == kHttpsMarker ? "https:" : "http:";
    // "//host/path" names its own host and takes only the scheme.
    if (address.starts_with("//")) return text::concatText(scheme, address);
    const std::string host = splitAddress(base).hostAndPort;
    if (host.empty()) return std::string(address);
    return text::concatText(scheme, "//", host, address);
}

}  // namespace lumvar::net
