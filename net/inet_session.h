// A handle-shaped HTTP client: session, connection, request.
//
// The request routines are written as a sequence of calls to this client:
// open a session (User-Agent and proxy mode), connect to a host and port, open
// a request (verb, object, version, flags), send it (header block and body),
// read the body in pieces, query the raw reply headers, close. Each handle is a
// move-only owner; close them in reverse order of opening (a connection must
// not outlive its session, nor a request its connection). Every opening
// returns null on failure. Handles of different calls are independent, and a
// session may serve connections on several threads at once.
//
// What goes on the wire: the request line, Host, the session's User-Agent
// (unless the header block carries one), the caller's header lines, cookies of
// the process-wide store (unless INTERNET_FLAG_NO_COOKIES), and with a body its
// Content-Length; nothing else (no Accept, Expect, Accept-Encoding or
// Proxy-Connection of the client's own). Bytes of the object below 0x21 and
// 0x7F are percent-encoded, so no address can split a request; bytes of 0x80
// and above (GBK) go out as they are in the query, while libcurl writes those
// of the path as "%" and two lower-case hex digits (the same path to a server).
//
// The whole exchange runs inside send(); reads drain the body it received.
// Limits that keep a request from hanging are process-wide (TransferLimits).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumvar::net {

// Access types of a session.
inline constexpr int INTERNET_OPEN_TYPE_PRECONFIG = 0;  // the system's proxy configuration
inline constexpr int INTERNET_OPEN_TYPE_DIRECT = 1;
inline constexpr int INTERNET_OPEN_TYPE_PROXY = 3;

inline constexpr int INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr int INTERNET_DEFAULT_HTTPS_PORT = 443;

// Request flags, under the platform's names and values.
inline constexpr std::uint32_t INTERNET_FLAG_RELOAD = 0x80000000;  // never served from a cache
inline constexpr std::uint32_t INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
inline constexpr std::uint32_t INTERNET_FLAG_SECURE = 0x00800000;  // https
inline constexpr std::uint32_t INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
inline constexpr std::uint32_t INTERNET_FLAG_NO_COOKIES = 0x00080000;  // no process-wide store
inline constexpr std::uint32_t INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP = 0x00008000;
inline constexpr std::uint32_t INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x00004000;
inline constexpr std::uint32_t INTERNET_FLAG_NEED_FILE = 0x00000010;

// Process-wide limits, read by every send.
struct TransferLimits {
    // Name lookup and connection set-up together.
    std::chrono::milliseconds connectTimeout{60'000};
    // A transfer slower than this many bytes per second for lowSpeedTime ends;
    // a slow but steady server still completes.
    long lowSpeedBytesPerSecond = 100;
    std::chrono::seconds lowSpeedTime{30};
    // A longer body ends the read as a read failure does, with this many bytes.
    std::size_t maxBodyBytes = std::size_t{64} * 1024 * 1024;
    // Redirects followed for one request before it fails.
    long maxRedirects = 10;
};
void setTransferLimits(const TransferLimits& limits);
[[nodiscard]] TransferLimits transferLimits();

class InternetConnection;
class HttpRequest;

class InternetSession {
public:
    // `agent` is cut at its first CR or LF. With INTERNET_OPEN_TYPE_PROXY,
    // `proxy` lists "scheme=host:port" entries (or a bare "host:port" for both
    // schemes) separated by spaces or ";"; only "http" and "https" entries
    // count, and a scheme without an entry goes direct. A proxy written with a
    // scheme other than "http://" gives null.
    [[nodiscard]] static std::unique_ptr<InternetSession> open(
        std::string_view agent, int accessType, std::optional<std::string_view> proxy = {},
        std::optional<std::string_view> bypass = {});

    // Null when the host is not a plain host name (letters, digits, "-", "_",
    // "."), the port lies outside 0..65535 (0: the scheme's default), or, in a
    // direct session, the name does not resolve.
    [[nodiscard]] std::unique_ptr<InternetConnection> connect(std::string_view host, int port,
                                                              std::string_view userName = {},
                                                              std::string_view password = {}) const;

    [[nodiscard]] const std::string& agent() const { return m_agent; }
    [[nodiscard]] int accessType() const { return m_accessType; }
    // The proxy address for a scheme ("http" or "https"); nullopt: direct, ""
    // (preconfigured sessions): whatever the system's configuration says.
    [[nodiscard]] std::optional<std::string> proxyFor(std::string_view scheme) const;

    InternetSession(const InternetSession&) = delete;
    InternetSession& operator=(const InternetSession&) = delete;
    ~InternetSession();

private:
    InternetSession() = default;

    std::string m_agent;
    int m_accessType = INTERNET_OPEN_TYPE_DIRECT;
    std::optional<std::string> m_httpProxy;
    std::optional<std::string> m_httpsProxy;
};

class InternetConnection {
public:
    // Null when the verb is not a plain token or the object is empty or over
    // 64 KiB. The version "HTTP/1.0" asks for HTTP/1.0, anything else HTTP/1.1.
    [[nodiscard]] std::unique_ptr<HttpRequest> openRequest(std::string_view verb,
                                                           std::string_view object,
                                                           std::string_view version,
                                                           std::uint32_t flags) const;

    [[nodiscard]] const InternetSession& session() const { return m_session; }
    [[nodiscard]] const std::string& host() const { return m_host; }
    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] const std::string& userName() const { return m_userName; }
    [[nodiscard]] const std::string& password() const { return m_password; }

    InternetConnection(const InternetConnection&) = delete;
    InternetConnection& operator=(const InternetConnection&) = delete;
    ~InternetConnection();

private:
    friend class InternetSession;
    InternetConnection(const InternetSession& session, std::string host, int port,
                       std::string userName, std::string password);

    const InternetSession& m_session;
    std::string m_host;
    int m_port;
    std::string m_userName;
    std::string m_password;
};

class HttpRequest {
public:
    // Sends the request and receives the whole reply. `headers` holds header
    // lines separated by CR LF or LF; a CR anywhere else ends its line there,
    // and empty lines are dropped. Without a body a request carries no
    // Content-Length; an empty body is sent as Content-Length 0. True when a
    // final reply's headers arrived, even if its body then broke off. A
    // request is sent once.
    bool send(std::string_view headers);
    bool send(std::string_view headers, std::string_view body);

    // Copies up to `size` body bytes into `buffer` and sets `count`. At the end
    // of a complete body: true with count 0. When the body broke off (or grew
    // over the cap) and its bytes are all read: false with count 0.
    bool read(char* buffer, std::size_t size, std::size_t& count);

    // The final reply's status line and header lines, each ended by CR LF,
    // followed by a terminating zero; a block over size - 1 bytes is cut there.
    // False, writing nothing, when no reply arrived.
    bool queryRawHeaders(char* buffer, std::size_t size) const;

    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

private:
    friend class InternetConnection;
    HttpRequest(const InternetConnection& connection, std::string verb, std::string object,
                bool http10, std::uint32_t flags);
    bool sendWith(std::string_view headers, std::optional<std::string_view> body);

    const InternetConnection& m_connection;
    std::string m_verb;
    std::string m_object;
    bool m_http10;
    std::uint32_t m_flags;

    bool m_sent = false;
    bool m_replied = false;
    bool m_bodyComplete = false;
    std::string m_body;
    std::size_t m_readOffset = 0;
    std::string m_rawHeaders;
};

}  // namespace lumvar::net
