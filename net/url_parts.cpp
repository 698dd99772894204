#include "net/url_parts.h"

#include "text/extract.h"
#include "text/text_ops.h"

namespace lumvar {
namespace {

constexpr std::string_view kHttpMarker = "http://";
constexpr std::string_view kHttpsMarker = "https://";

HostOptions withPort() {
    HostOptions options;
    options.keepPort = true;
    return options;
}

std::string cutBeforeFirstColon(std::string host) {
    const int colon = findText(host, ":");
    if (colon != -1) host.resize(static_cast<std::size_t>(colon - 1));
    return host;
}

std::string hostByScheme(std::string_view address, bool rootDomain) {
    std::string text = lowerText(address);
    if (text.empty() || text.back() != '/') text += '/';
    std::string_view marker = kHttpMarker;
    if (leftText(text, 8) == kHttpsMarker) {
        marker = kHttpsMarker;
    } else if (findText(text, kHttpMarker) == -1) {
        text.insert(0, kHttpMarker);
    }
    std::string host(extractBetween(text, marker, "/"));
    if (rootDomain) {
        const TextList labels = splitText(host, ".");
        if (labels.size() > 1) {
            host = concatText(labels[labels.size() - 2], ".", labels.back());
        }
    }
    return host;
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

// Where the host begins: right after the scheme marker that hostOfUrl took the
// host from, else the first byte. Searching for the host from the first byte
// would find a host such as "h" or "tp" inside "http://" itself.
int hostSearchStart(std::string_view address) {
    const std::string lowered = lowerText(address);
    if (leftText(lowered, 8) == kHttpsMarker) return 9;
    const int http = findText(lowered, kHttpMarker);
    return http == -1 ? 1 : http + textLength(kHttpMarker);
}

}  // namespace

std::string hostOfUrl(std::string_view address, const HostOptions& options) {
    std::string host = options.labelCount
                           ? hostByLabelCount(address, *options.labelCount, options.rootDomain)
                           : hostByScheme(address, options.rootDomain);
    return options.keepPort ? host : cutBeforeFirstColon(std::move(host));
}

int portOfUrl(std::string_view address) {
    const std::string host = hostOfUrl(address, withPort());
    const int colon = findTextReverse(host, ":");
    if (colon == -1) return lowerText(leftText(address, 5)) == "https" ? 443 : 80;
    return textToInt(midText(host, colon + 1, textLength(host)));
}

std::string pathOfUrl(std::string_view address) {
    const std::string host = hostOfUrl(address);
    const int searchStart = hostSearchStart(address);
    int a = findText(address, host, searchStart, true);
    if (a == -1) a = searchStart;
    const int b = findText(address, "/", a, true);
    if (b <= 0) return "/";
    return std::string(address.substr(static_cast<std::size_t>(b - 1)));
}

std::string resolveSiteRelative(std::string_view address, std::string_view base) {
    if (address.empty() || address.front() != '/') return std::string(address);
    const std::string_view scheme =
        lowerText(leftText(base, 8)) == kHttpsMarker ? "https:" : "http:";
    // "//host/path" names its own host and takes only the scheme.
    if (leftText(address, 2) == "//") return concatText(scheme, address);
    const std::string host = hostOfUrl(base, withPort());
    if (host.empty()) return std::string(address);
    return concatText(scheme, "//", host, address);
}

}  // namespace lumvar
