// The request API: one HTTP exchange in, a reply that says what happened out.
// Everything above net/ (the search and link flows, the start-up, the command
// line, the downloader hand-off) asks for pages through a Session
// (net/session.h), which owns the cookie jar and the transports.
//
// A Reply is one of: a page (a final reply with a status below 400; its body
// may have broken off or hit the cap, see bodyComplete), an HTTP error (status
// 400 and above, body kept), no reply (refused, reset, name not found, TLS
// failed, a redirect that could not be followed: no final reply arrived), an
// invalid address (refused before anything was sent), or timed out (the
// deadline, the connect timeout or the low-speed limit passed; whatever had
// arrived is kept). Callers never guess from an empty body; a failure also
// says why (Reply::failure, with libcurl's own words in Reply::detail).
//
// A Request keeps one shape from the caller to the transfer: the headers are
// name/value pairs, written as "Name: value" lines only by the transfer.
// pageRequest and fileRequest build the request routine's and the plain
// fetch's requests (net/http_request.h, net/plain_fetch.h), byte for byte.
//
// The address is taken apart once (splitAddress in net/url_parts.h). It is
// refused before anything is sent, as InvalidAddress, when its host is not a
// plain name or a bracketed IPv6 literal ("http://[::1]:8080/p"), its port is
// not digits or out of range, or its object is over 64 KiB; fetchFile also
// refuses anything but an "http://" or "https://" address.
//
// The body arrives into one buffer, reserved from the reply's Content-Length
// (at most the cap), and is moved, never copied, into Reply::body.
//
// Reply::error is a few English words; where it quotes outside text (the
// address) it shows at most a 60-byte excerpt with control bytes as "\xNN".
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumvar::net {

enum class Method { Get, Post };

// Which proxy a request goes through.
struct ProxySetting {
    enum class Mode {
        Environment,  // http_proxy / https_proxy / no_proxy, as curl reads them
        Direct,       // no proxy at all
        Explicit,     // `address`, for every scheme
    };
    Mode mode = Mode::Environment;
    // "host:port" (http) or SCHEME://[user:password@]host:port, SCHEME one of
    // http, https, socks4, socks4a, socks5, socks5h (net/request_rules.h);
    // anything else is refused as InvalidAddress "invalid proxy".
    std::string address;
};

// Limits of one request; nothing process-wide. The defaults are a page's.
struct RequestLimits {
    // Name lookup and connection set-up together.
    std::chrono::milliseconds connectTimeout{60'000};
    // A transfer slower than this for lowSpeedTime ends as timed out.
    long lowSpeedBytesPerSecond = 100;
    std::chrono::seconds lowSpeedTime{30};
    // The whole exchange, redirects included; zero: no overall deadline.
    std::chrono::milliseconds deadline{120'000};
    // A longer body is cut here (the first maxBodyBytes are the body).
    std::size_t maxBodyBytes = std::size_t{64} * 1024 * 1024;
    long maxRedirects = 10;
};

struct Transport {
    ProxySetting proxy;
    RequestLimits limits;
};

// A default Transport is a page's (search or detail page): 2 minutes and
// 64 MiB. The maker's small files (settings and version) take 30 s and 8 KiB.
[[nodiscard]] Transport smallFileTransport();

enum class ReplyKind { Page, HttpError, NoReply, InvalidAddress, TimedOut };

// Why no page came back, as far as the transfer can tell.
enum class Failure {
    None,          // a page, or an HTTP error (the status says the rest)
    Refused,       // the host answered the connection with a refusal
    HostNotFound,  // the host name has no address
    TimedOut,      // a deadline, the connect timeout or the low-speed limit
    Tls,           // the secure connection could not be set up or verified
    Proxy,         // the proxy has no address, refused, or would not connect
    BrokeOff,      // the connection broke off or closed without a (whole) reply
    Redirects,     // too many redirects, or one to a scheme that is refused
    Other,         // anything else, libcurl's words in Reply::detail
};

// The failure's short name: "refused", "host not found", "timed out", "TLS",
// "proxy", "broke off", "redirects", "other"; "" for None.
[[nodiscard]] std::string_view failureName(Failure failure);

struct Reply {
    ReplyKind kind = ReplyKind::NoReply;
    int status = 0;             // the final status code; 0 when none arrived
    std::string rawHeaders;     // the last reply's status and header lines, CR LF each
    std::string body;           // as received; may hold NUL bytes
    bool bodyComplete = false;  // false when the body broke off or hit the cap
    // Of the final reply's headers, scanned as the request routine scans them:
    std::string location;  // the last Location (or Content-Location) value
    std::string cookies;   // name=value of the Set-Cookie lines, "; "-joined
    std::string error;     // short English reason when kind != Page (and for a
                           // page whose body broke off or hit the cap)
    Failure failure = Failure::None;
    std::string detail;  // libcurl's own message for the failure, when it gave one
    std::string tried;   // the address last tried, as a message may quote it
                         // (addressForMessage); "" when nothing was tried
    bool sent = false;   // the request went out (false: refused before
                         // sending, or the first host had no address)

    [[nodiscard]] bool arrived() const { return kind == ReplyKind::Page || kind == ReplyKind::HttpError; }
};

struct Header {
    std::string name;
    std::string value;

    friend bool operator==(const Header&, const Header&) = default;
};
using Headers = std::vector<Header>;

// One exchange, in the one shape it keeps down to the transfer. The transfer
// writes, in order: the request line, Host, any stored cookies, `agent` as
// User-Agent unless a header is named so (any case), each header as
// "name: value" (a header with an empty value is not sent; a name or value is
// cut at a line break, so no header can start another), and with a body its
// Content-Length; nothing of libcurl's own (no Accept, Expect,
// Accept-Encoding, Proxy-Connection or Content-Type).
struct Request {
    std::string address;
    Method method = Method::Get;
    Headers headers;
    std::string agent;                // "": no User-Agent of the request's own
    std::optional<std::string> body;  // sent with a POST (nullopt: an empty body)
                                      // and with a GET when given
    bool http10 = false;
    // Without the cookie store the request sends no stored cookies and keeps
    // none of the reply's.
    bool useCookieStore = true;
    bool followRedirects = true;
    // An "http" request may be redirected to "https" (never back; an "https"
    // request stays on https either way).
    bool redirectToHttps = true;
    std::optional<Transport> transport;  // nullopt: the session's page transport
};

// The request routine's request (net/request_rules.h): `extra` headers first,
// then the defaults the caller did not give (Referer: the address,
// Accept, Accept-Language, Content-Type), the routine's agent unless a header
// carries one; a POST sends an empty body.
[[nodiscard]] Request pageRequest(std::string address, Method method, Headers extra = {});

// The plain fetch's GET of a small file: HTTP/1.0, its own agent and a single
// "Accept: */*", a redirect keeps the request's scheme. A fragment is not sent.
[[nodiscard]] Request fileRequest(std::string_view address);

}  // namespace lumvar::net
