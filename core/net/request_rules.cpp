#include "core/net/request_rules.h"

#include <algorithm>
#include <charconv>

#include "core/net/wire_text.h"
#include "core/text/excerpt.h"
#include "core/text/ascii.h"
#include "core/text/extract.h"
#include "core/text/text_ops.h"

namespace lumvar::net {
namespace {

constexpr std::size_t kMaxHost = 255;
constexpr std::size_t kMaxObject = 64 * 1024;

bool isPlainHost(std::string_view host) { return std::ranges::all_of(host, isHostNameByte); }

bool isIpv6Literal(std::string_view host) {
    return host.size() > 2 && host.front() == '[' && host.back() == ']' &&
           std::ranges::all_of(host.substr(1, host.size() - 2), isIpv6Byte);
}

}  // namespace

bool isHostNameByte(char c) { return text::ascii::isAlnum(c) || c == '-' || c == '.' || c == '_'; }

bool isIpv6Byte(char c) {
    return text::ascii::isDigit(c) || (text::ascii::toLower(c) >= 'a' && text::ascii::toLower(c) <= 'f') ||
           c == ':' || c == '.';
}

std::string userAgentFor(std::string_view extraHeaders) {
    if (!text::containsText(extraHeaders, "User-Agent:", text::LetterCase::Ignore))
        return std::string(kRoutineAgent);
    std::string agent(text::trimText(text::extractBetween(extraHeaders, "User-Agent:", "\r\n")));
    if (agent.empty()) agent = headerLineValue(extraHeaders);
    // The fallback takes everything after the block's first ":", which can run
    // over several lines; a line break in the agent would split the request.
    agent.resize(std::min(agent.size(), agent.find_first_of("\r\n")));
    return agent;
}

void completeHeaderBlock(std::string& block, std::string_view address,
                         const std::optional<std::string>& cookieText) {
    if (!text::containsText(block, "Referer:")) {
        block += block.empty() ? "Referer: " : "\r\nReferer: ";
        // The address goes into a header line: a line break in it must not
        // start a header of its own.
        block += escapeUnsafeBytes(address);
    }
    if (!text::containsText(block, "Accept:")) block += "\r\nAccept: */*";
    if (!text::containsText(block, "Accept-Language:")) block += "\r\nAccept-Language: zh-cn";
    if (!text::containsText(block, "Content-Type:")) {
        block += "\r\nContent-Type: application/x-www-form-urlencoded";
    }
    if (cookieText && !cookieText->empty()) {
        block += "\r\nCookie: ";
        block += *cookieText;
    }
}

void completeHeaders(Headers& headers, std::string_view address) {
    const auto lacks = [&headers](std::string_view name) {
        return std::ranges::none_of(headers, [name](const Header& h) { return h.name == name; });
    };
    const bool referer = lacks("Referer");
    const bool accept = lacks("Accept");
    const bool language = lacks("Accept-Language");
    const bool contentType = lacks("Content-Type");
    if (referer) headers.push_back({"Referer", escapeUnsafeBytes(address)});
    if (accept) headers.push_back({"Accept", "*/*"});
    if (language) headers.push_back({"Accept-Language", "zh-cn"});
    if (contentType) headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
}

std::string routineAgentFor(const Headers& headers) {
    const bool own = std::ranges::any_of(headers, [](const Header& h) {
        return h.name.size() == 10 && text::ascii::startsWithFolded(h.name, "user-agent");
    });
    return own ? std::string() : std::string(kRoutineAgent);
}

std::vector<std::string> headerLinesOf(std::string_view block) {
    std::vector<std::string> lines;
    while (!block.empty()) {
        const std::size_t end = block.find('\n');
        std::string_view line = block.substr(0, end);
        line = line.substr(0, line.find('\r'));
        if (!line.empty()) lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        block.remove_prefix(end + 1);
    }
    return lines;
}

Headers headerListOf(std::string_view block) {
    Headers headers;
    for (const std::string& line : headerLinesOf(block)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string_view value = std::string_view(line).substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        headers.push_back({line.substr(0, colon), std::string(value)});
    }
    return headers;
}

std::optional<std::string> addressProblem(const AddressParts& parts) {
    if (parts.host.empty()) return "no host";
    if (parts.host.size() > kMaxHost) return "host name too long";
    if (!isPlainHost(parts.host) && !isIpv6Literal(parts.host)) return "host name with odd bytes";
    // The port text itself must be digits: "u:p@h" would otherwise send to
    // host "u" on the default port.
    const std::string_view portText =
        std::string_view(parts.hostAndPort).substr(std::min(parts.host.size() + 1, parts.hostAndPort.size()));
    if (!std::ranges::all_of(portText, text::ascii::isDigit)) return "port not a number";
    if (parts.port < 0 || parts.port > 65535) return "port out of range";
    if (parts.object.size() > kMaxObject) return "address too long";
    return std::nullopt;
}

std::string transferUrl(const AddressParts& parts) {
    const int defaultPort = parts.secure ? 443 : 80;
    std::string url = parts.secure ? "https://" : "http://";
    url += parts.host;
    if (parts.port != 0 && parts.port != defaultPort) {
        url += ':';
        url += std::to_string(parts.port);
    }
    if (!parts.object.starts_with('/')) url += '/';
    url += escapeUnsafeBytes(parts.object);
    return url;
}

bool isProxyScheme(std::string_view scheme) {
    const std::string lower = text::lowerText(scheme);
    return std::ranges::find(kProxySchemes, lower) != kProxySchemes.end();
}

std::optional<std::string> proxyUrl(std::string_view proxy) {
    if (proxy.empty() || std::ranges::any_of(proxy, text::ascii::isControl) ||
        proxy.find(' ') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t scheme = proxy.find("://");
    if (scheme == std::string_view::npos) return std::string("http://").append(proxy);
    if (!isProxyScheme(proxy.substr(0, scheme)) || scheme + 3 == proxy.size()) return std::nullopt;
    return std::string(proxy);
}

HeaderScan scanHeaderBlock(std::string_view rawHeaders) {
    HeaderScan scan;
    for (const std::string_view line : text::splitTextViews(rawHeaders, "\r\n")) {
        if (text::containsText(line, "Location:")) scan.location = headerLineValue(line);
        if (text::containsText(line, "Set-Cookie")) {
            scan.cookies += text::trimText(text::extractBetween(line, "Set-Cookie:", ";"));
            scan.cookies += "; ";
        }
    }
    // Every cookie is followed by "; "; the last one's is dropped.
    if (!scan.cookies.empty()) scan.cookies.resize(scan.cookies.size() - 2);
    return scan;
}

std::string maskedAddress(std::string_view address) {
    const std::size_t marker = address.find("://");
    const std::size_t hostStart = marker == std::string_view::npos ? 0 : marker + 3;
    const std::size_t end = std::min(address.find_first_of("?#", hostStart), address.size());
    const std::size_t at = address.substr(0, end).rfind('@');
    if (at == std::string_view::npos || at < hostStart) return std::string(address);
    const std::string_view user = address.substr(hostStart, at - hostStart);
    const std::size_t slash = user.find('/');
    if (slash != std::string_view::npos && user.find(':') > slash) return std::string(address);
    return text::concatText(address.substr(0, hostStart), address.substr(at + 1));
}

std::string addressForMessage(std::string_view address) { return text::quoteExcerpt(maskedAddress(address)); }

int statusOf(std::string_view rawHeaders) {
    const std::size_t space = rawHeaders.find(' ');
    if (!rawHeaders.starts_with("HTTP/") || space == std::string_view::npos) return 0;
    int status = 0;
    const char* first = rawHeaders.data() + space + 1;
    const char* last = rawHeaders.data() + std::min(rawHeaders.size(), space + 4);
    const auto [end, error] = std::from_chars(first, last, status);
    const bool endsThere = last == rawHeaders.data() + rawHeaders.size() || !text::ascii::isDigit(*last);
    return error == std::errc() && end == last && endsThere && status >= 100 ? status : 0;
}

std::string headerLineValue(std::string_view line) {
    const std::size_t colon = text::findOffset(line, ":");
    if (colon == std::string_view::npos) return {};
    return std::string(text::trimText(line.substr(colon + 1)));
}

}  // namespace lumvar::net
