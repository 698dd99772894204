#include "net/url_crack.h"

#include <vector>

#include "text/ascii.h"

namespace lumvar::net {
namespace {

constexpr std::size_t kMaxHost = 255;
constexpr std::size_t kMaxCredential = 128;
constexpr std::size_t kMaxObject = 8192;

bool isSchemeByte(char c) {
    return ascii::isAlnum(c) || c == '+' || c == '-' || c == '.';
}

// "." and ".." segments resolved as a browser would, so the server sees the
// object the address means.
std::string withoutDotSegments(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t start = 1;  // past the leading "/"
    bool endsInDirectory = false;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        const bool last = slash == std::string_view::npos;
        if (segment == ".") {
            endsInDirectory = last;
        } else if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
            endsInDirectory = last;
        } else {
            segments.push_back(segment);
            endsInDirectory = false;
        }
        if (last) break;
        start = slash + 1;
    }
    std::string out;
    for (const std::string_view segment : segments) {
        out += '/';
        out += segment;
    }
    if (out.empty() || endsInDirectory) out += '/';
    return out;
}

std::optional<int> portOf(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : text) {
        if (!ascii::isDigit(c)) return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port > 65535) return std::nullopt;
    return port;
}

}  // namespace

std::optional<UrlComponents> crackUrl(std::string_view address) {
    address = address.substr(0, address.find('#'));
    const std::size_t schemeEnd = address.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) return std::nullopt;

    UrlComponents parts;
    for (std::size_t i = 0; i < schemeEnd; ++i) {
        const char c = address[i];
        if (i == 0 ? !ascii::isAlpha(c) : !isSchemeByte(c)) return std::nullopt;
        parts.scheme += ascii::toLower(c);
    }

    std::string_view rest = address.substr(schemeEnd + 3);
    const std::size_t authorityEnd = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view object =
        authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);

    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view userInfo = authority.substr(0, at);
        const std::size_t colon = userInfo.find(':');
        parts.userName = std::string(userInfo.substr(0, colon));
        if (colon != std::string_view::npos) parts.password = std::string(userInfo.substr(colon + 1));
        authority.remove_prefix(at + 1);
    }

    const std::size_t colon = authority.rfind(':');
    parts.host = std::string(authority.substr(0, colon));
    if (parts.scheme == "http") parts.port = 80;
    if (parts.scheme == "https") parts.port = 443;
    if (colon != std::string_view::npos && colon + 1 < authority.size()) {
        const std::optional<int> port = portOf(authority.substr(colon + 1));
        if (!port) return std::nullopt;
        if (*port != 0) parts.port = *port;
    }

    const std::size_t query = object.find('?');
    parts.object = withoutDotSegments(object.substr(0, query));
    if (query != std::string_view::npos) parts.object += object.substr(query);

    if (parts.host.empty() || parts.host.size() > kMaxHost ||
        parts.userName.size() > kMaxCredential || parts.password.size() > kMaxCredential ||
        parts.object.size() > kMaxObject) {
        return std::nullopt;
    }
    return parts;
}

}  // namespace lumvar::net
