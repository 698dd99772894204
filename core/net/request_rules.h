// The pure pieces of the request routine and the plain fetch: which agent is
// sent, how a header block is completed, what a method and the options become
// on the wire, how an address is checked and turned into the transfer's URL,
// and what the reply's header block yields. No I/O; each is a function of its
// arguments, so each is tested as a table.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/request.h"
#include "core/net/url_parts.h"

namespace lumvar::net {

// The request routine's fixed agent and the plain fetch's.
inline constexpr std::string_view kRoutineAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; VX7KP; .NET CLR 2.0.50727; "
    ".NET CLR 3.0.04506.648; .NET CLR 3.5.21022)";
inline constexpr std::string_view kFetchAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
// The plain fetch's whole header text.
inline constexpr std::string_view kFetchHeaders = "Accept: */*\r\n\r\n";

// The routine's agent for a caller's header block: the routine's own when the
// block holds no "User-Agent:" (any case); else the trimmed value of the first
// "User-Agent:" line written in that case, else the trimmed text after the
// block's first ":"; either cut at its first line break.
[[nodiscard]] std::string userAgentFor(std::string_view extraHeaders);

// Appends, in this order and each only when the block lacks it (case-sensitive
// search): "Referer: " and the address (wire-safe), "Accept: */*",
// "Accept-Language: zh-cn", "Content-Type: application/x-www-form-urlencoded";
// then "Cookie: " and the cookie text when one is given and not empty. Lines
// are joined by CR LF; an empty block starts with the Referer line itself.
void completeHeaderBlock(std::string& block, std::string_view address,
                         const std::optional<std::string>& cookieText);

// The same defaults over a header list, by name (case-sensitive, as the
// block's search is): each of Referer (the address, wire-safe), Accept,
// Accept-Language and Content-Type the list lacks is appended, in that order.
void completeHeaders(Headers& headers, std::string_view address);

// The routine's agent for a header list: its own, unless a header is named
// User-Agent (any case), which then carries the agent ("").
[[nodiscard]] std::string routineAgentFor(const Headers& headers);

// Header lines of a CR LF block: lines end at LF (a CR before it belongs to
// the ending); a CR left inside a line ends the line there, so a stray CR
// (say, in a cookie a server once set) cannot start a header of its own;
// empty lines are dropped.
[[nodiscard]] std::vector<std::string> headerLinesOf(std::string_view block);

// The same lines as name/value pairs: the name is the text before a line's
// first ":", the value the text after it without its leading blanks; a line
// without ":" is dropped.
[[nodiscard]] Headers headerListOf(std::string_view block);

// Why an address cannot be sent, or nullopt when it can: the host must be a
// plain name (letters, digits, "-", "_", ".") or a bracketed IPv6 literal
// (hex digits, ":", "."), at most 255 bytes; the port digits only, 0..65535
// (0 or none: the scheme's default); the object at most 64 KiB.
[[nodiscard]] std::optional<std::string> addressProblem(const AddressParts& parts);

// The transfer's URL: scheme, host, the port unless it is the scheme's
// default, and the object made wire-safe (always beginning with "/").
[[nodiscard]] std::string transferUrl(const AddressParts& parts);

// The schemes a proxy may be written with; libcurl speaks each of them (the
// socks ones natively, "https" where it was built with HTTPS-proxy). The
// settings accept exactly these, so a proxy they take is never refused here.
inline constexpr std::array<std::string_view, 6> kProxySchemes = {"http",    "https",  "socks4",
                                                                  "socks4a", "socks5", "socks5h"};
// True for one of kProxySchemes, in any case.
[[nodiscard]] bool isProxyScheme(std::string_view scheme);

// A proxy written "host:port" (an http proxy) or "SCHEME://host:port" with a
// scheme of kProxySchemes, as libcurl takes it; nullopt for another scheme,
// an empty value or one holding spaces or control bytes.
[[nodiscard]] std::optional<std::string> proxyUrl(std::string_view proxy);

// The scan that ends every request, over a reply's raw header block: the value
// of the last line holding "Location:" (Content-Location counts too; nullopt
// when none does), and the name=value parts of the lines holding "Set-Cookie"
// joined with "; " (a line without ";" after "Set-Cookie:" gives an empty
// entry, and the last two bytes of the joined text are cut).
struct HeaderScan {
    std::optional<std::string> location;
    std::string cookies;
};
[[nodiscard]] HeaderScan scanHeaderBlock(std::string_view rawHeaders);

// The bytes of a plain host name (letters, digits, '-', '.', '_') and of an
// IPv6 literal between its brackets (hex digits, ':', '.').
[[nodiscard]] bool isHostNameByte(char c);
[[nodiscard]] bool isIpv6Byte(char c);

// The one masking of addresses for messages: `address` with any
// "user:password@" before the host dropped, so a password never reaches a
// message. The user part ends at the last '@' before the first '?' or '#'
// when no '/' comes before it, or when a ':' does (a password may hold '/'):
// "http://u:p/w@h/" shows as "http://h/", "http://h/a@b" stays whole.
[[nodiscard]] std::string maskedAddress(std::string_view address);

// maskedAddress as a short excerpt (quoteExcerpt in text/excerpt.h).
[[nodiscard]] std::string addressForMessage(std::string_view address);

// The status code of a block that begins "HTTP/x.y NNN"; 0 otherwise.
[[nodiscard]] int statusOf(std::string_view rawHeaders);

// The text after the line's first ":", trimmed; "" when it holds no ":".
[[nodiscard]] std::string headerLineValue(std::string_view line);

}  // namespace lumvar::net
