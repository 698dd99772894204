#include "core/net/url_parts.h"

#include "core/text/ascii.h"
#include "core/text/extract.h"
#include "core/text/text_ops.h"

namespace lumvar::net {
namespace {

constexpr std::string_view kHttpMarker = "http://";
constexpr std::string_view kHttpsMarker = "https://";

// A 1-based position (-1: none) as a 0-based offset (npos: none).
std::size_t offsetOf(int position) {
    return position == -1 ? std::string_view::npos : static_cast<std::size_t>(position - 1);
}

bool isIpv6Literal(std::string_view host) {
    return host.starts_with('[') && findOffset(host, "]") != std::string_view::npos;
}

// Where the port's ":" is in a host that may still carry one, as a 0-based
// offset: the first ":", or for an IPv6 literal the ":" right after its "]".
// npos: none. Searches step over GBK characters like every text rule.
std::size_t portColonOf(std::string_view host) {
    if (isIpv6Literal(host)) {
        const std::size_t close = findOffset(host, "]");
        return close + 1 < host.size() && host[close + 1] == ':' ? close + 1 : std::string_view::npos;
    }
    return findOffset(host, ":");
}

std::string withoutPort(std::string host) {
    const std::size_t colon = portColonOf(host);
    if (colon != std::string::npos) host.resize(colon);
    return host;
}

// The host with its port, from a lower-cased address, and where in the address
// the host search begins (right after the scheme marker the host was taken
// from, else the first byte: searching from the first byte would find a host
// such as "h" or "tp" inside "http://" itself).
struct SchemeHost {
    std::string hostAndPort;
    int searchStart = 1;
};

SchemeHost hostByScheme(std::string text) {
    if (text.empty() || text.back() != '/') text += '/';
    SchemeHost out;
    std::string_view marker = kHttpMarker;
    if (text.starts_with(kHttpsMarker)) {
        marker = kHttpsMarker;
        out.searchStart = 9;
    } else if (const int http = findText(text, kHttpMarker); http != -1) {
        out.searchStart = http + textLength(kHttpMarker);
    } else {
        text.insert(0, kHttpMarker);
    }
    out.hostAndPort = std::string(extractBetween(text, marker, "/"));
    return out;
}

std::string rootDomainOf(const std::string& host) {
    const TextList labels = splitText(host, ".");
    if (labels.size() <= 1) return host;
    return concatText(labels[labels.size() - 2], ".", labels.back());
}

std::string hostByLabelCount(std::string_view address, int labelCount, bool rootDomain) {
    std::string text = replaceText(replaceText(lowerText(address), kHttpMarker), kHttpsMarker);
    const int slash = findText(text, "/");
    if (slash != -1) text.resize(static_cast<std::size_t>(slash - 1));

    const int length = textLength(text);
    int b = length;
    for (int i = 0; i < labelCount && b != -1; ++i) b = findTextReverse(text, ".", b);
    const int e = b == -1 ? -1 : findTextReverse(text, ".", b);
    if (rootDomain) {
        return std::string(rightText(text, length - e));
    }
    if (e != -1) {
        const int f = findTextReverse(text, ".", e);
        if (f != -1) return std::string(rightText(text, length - f));
    }
    return text;
}

int portOf(bool secure, std::string_view hostAndPort) {
    // A plain host's port follows its last ":"; an IPv6 literal's follows the
    // ":" after its "]".
    const std::size_t colon = isIpv6Literal(hostAndPort) ? portColonOf(hostAndPort)
                                                         : offsetOf(findTextReverse(hostAndPort, ":"));
    if (colon == std::string_view::npos) return secure ? 443 : 80;
    return textToInt(hostAndPort.substr(colon + 1));
}

std::string objectOf(std::string_view address, std::string_view host, int searchStart) {
    int a = findText(address, host, searchStart, LetterCase::Insensitive);
    if (a == -1) a = searchStart;
    const int b = findText(address, "/", a, LetterCase::Insensitive);
    if (b <= 0) return "/";
    return std::string(address.substr(static_cast<std::size_t>(b - 1)));
}

}  // namespace

AddressParts splitAddress(std::string_view address) {
    SchemeHost scheme = hostByScheme(lowerText(address));
    AddressParts parts;
    parts.secure = ascii::startsWithFolded(address, "https");
    parts.host = withoutPort(scheme.hostAndPort);
    parts.port = portOf(parts.secure, scheme.hostAndPort);
    parts.object = objectOf(address, parts.host, scheme.searchStart);
    parts.hostAndPort = std::move(scheme.hostAndPort);
    return parts;
}

std::string hostOfUrl(std::string_view address, const HostOptions& options) {
    std::string host;
    if (options.labelCount) {
        host = hostByLabelCount(address, *options.labelCount, options.rootDomain);
    } else {
        host = hostByScheme(lowerText(address)).hostAndPort;
        if (options.rootDomain) host = rootDomainOf(host);
    }
    return options.keepPort ? host : withoutPort(std::move(host));
}

int portOfUrl(std::string_view address) { return splitAddress(address).port; }

std::string pathOfUrl(std::string_view address) { return splitAddress(address).object; }

std::string resolveSiteRelative(std::string_view address, std::string_view base) {
    if (address.empty() || address.front() != '/') return std::string(address);
    const std::string_view scheme = ascii::startsWithFolded(base, kHttpsMarker) ? "https:" : "http:";
    // "//host/path" names its own host and takes only the scheme.
    if (address.starts_with("//")) return concatText(scheme, address);
    const std::string host = splitAddress(base).hostAndPort;
    if (host.empty()) return std::string(address);
    return concatText(scheme, "//", host, address);
}

}  // namespace lumvar::net
