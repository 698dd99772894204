// The plain request API: one HTTP exchange in, a reply that says what happened
// out. Everything above net/ (the search and link flows, the start-up, the
// command line, the downloader hand-off) asks for pages through this header.
//
// A Reply is one of: a page (a final reply with a status below 400; its body
// may have broken off or hit the cap, see bodyComplete), an HTTP error (status
// 400 and above, body kept), no reply (refused, reset, name not found, TLS
// failed, a redirect that could not be followed: no final reply arrived), an
// invalid address (refused before anything was sent), or timed out (the
// deadline, the connect timeout or the low-speed limit passed; whatever had
// arrived is kept). Callers never guess from an empty body.
//
// What goes on the wire is the request routine's (net/http_request.h) for
// requestPage and send, and the plain fetch's (net/plain_fetch.h) for
// fetchFile, byte for byte; the Transport only chooses the proxy and the
// limits, and applies to every one of them.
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

// A default Transport is a page's (search or detail page): the environment's
// proxy, 2 minutes and 64 MiB.
struct Transport {
    ProxySetting proxy;
    RequestLimits limits;
};

// The maker's small files (settings and version): 30 s and 8 KiB.
[[nodiscard]] Transport smallFileTransport();

enum class ReplyKind { Page, HttpError, NoReply, InvalidAddress, TimedOut };

struct Reply {
    ReplyKind kind = ReplyKind::NoReply;
    int status = 0;              // the final status code; 0 when none arrived
    std::string rawHeaders;      // the last reply's status and header lines, CR LF each
    std::string body;            // as received; may hold NUL bytes
    bool bodyComplete = false;   // false when the body broke off or hit the cap
    // Of the final reply's headers, scanned as the request routine scans them:
    std::string location;        // the last Location (or Content-Location) value
    std::string cookies;         // name=value of the Set-Cookie lines, "; "-joined
    std::string error;           // short English reason when kind != Page (and for a
                                 // page whose body broke off or hit the cap)

    [[nodiscard]] bool arrived() const {
        return kind == ReplyKind::Page || kind == ReplyKind::HttpError;
    }
};

// Any exchange, shaped as the request routine shapes it: `headers` are extra
// header lines separated by CR LF, completed with the routine's defaults (a
// Referer, Accept, Accept-Language or Content-Type of their own replaces the
// default), `body` is sent with a POST (nullopt: an empty body) and with a GET
// when given. Without the cookie store the request sends no stored cookies and
// keeps none of the reply's.
struct Request {
    std::string address;
    Method method = Method::Get;
    std::string headers;
    std::optional<std::string> body;
    Transport transport;
    bool useCookieStore = true;
    bool followRedirects = true;
};
[[nodiscard]] Reply send(const Request& request);

// The request routine's GET or POST (POST with an empty body).
[[nodiscard]] Reply requestPage(std::string_view address, Method method,
                                const Transport& transport = {});

// The plain fetch's GET of a small file (the maker's settings and version
// files). A fragment is not sent.
[[nodiscard]] Reply fetchFile(std::string_view address,
                              const Transport& transport = smallFileTransport());

}  // namespace lumvar::net
