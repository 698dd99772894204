// A raw-socket HTTP server on loopback that misbehaves on purpose: the first
// segment of the request path names how ("/silent", "/dribble?k=..."), the
// rest of the target is ignored. Paths given to serve() answer with fixed
// bytes instead. Every connection runs on a thread of its own, so a stalled
// one holds up nothing else; the destructor wakes every pause, closes the
// connections and joins their threads.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/stop_signal.h"

namespace lumvar::testing {

// How the server misbehaves; each value is the path segment that selects it.
namespace mode {
inline constexpr std::string_view kSilent = "/silent";         // reads the request, never answers
inline constexpr std::string_view kDribble = "/dribble";       // the reply one byte every 2 s
inline constexpr std::string_view kDrip = "/drip";             // headers, then a body at 200 B/s without end
inline constexpr std::string_view kEndless = "/endless";       // a body that never ends
inline constexpr std::string_view kShort = "/short";           // Content-Length 4096, 1000 bytes, close
inline constexpr std::string_view kReset = "/reset";           // 1000 of 4096 bytes, then a TCP reset
inline constexpr std::string_view kBadChunk = "/bad-chunk";    // "hello" in a chunk, then size "zz"
inline constexpr std::string_view kHugeChunk = "/huge-chunk";  // a chunk size of 20 hex digits
inline constexpr std::string_view kNegativeChunk = "/neg-chunk";   // a chunk size of "-5"
inline constexpr std::string_view kManyHeaders = "/many-headers";  // 1,700 header lines
inline constexpr std::string_view kLongHeaders = "/long-headers";  // a header block of 5,040 bytes
inline constexpr std::string_view kLoop = "/loop";                 // redirects to itself
inline constexpr std::string_view kToFile = "/to-file";            // redirects to file:///etc/passwd
inline constexpr std::string_view kGzip = "/gzip";                 // a gzip body nobody asked for
}  // namespace mode

class HostileServer {
public:
    HostileServer();
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    // Answers `path` (query ignored) with 200 and exactly these bytes.
    void serve(const std::string& path, std::string body);

    [[nodiscard]] std::string url(std::string_view pathAndQuery) const;
    [[nodiscard]] int port() const { return m_port; }
    // Request heads (request line and header lines) in order of arrival.
    [[nodiscard]] std::vector<std::string> requests() const;
    [[nodiscard]] int requestCount() const;
    // Requests whose target's path is `path`.
    [[nodiscard]] int requestsFor(std::string_view path) const;
    // Connections that are still open on the server's side.
    [[nodiscard]] int openConnections() const { return m_open.load(); }
    // Body bytes the server managed to send on the last connection closed.
    [[nodiscard]] long long lastBytesSent() const { return m_lastSent.load(); }

    // What the misbehaving replies carry, for comparing with what came back.
    static constexpr std::size_t kDeclaredLength = 4096;
    static constexpr std::size_t kSentBeforeClose = 1000;
    [[nodiscard]] static std::string bodyPrefix(std::size_t length);
    [[nodiscard]] static std::string gzipBody();
    [[nodiscard]] static std::string longHeaderBlock();  // through its blank line

private:
    class Connection;
    void acceptLoop();
    void handle(int fd);

    int m_listenFd = -1;
    StopSignal m_stop;
    int m_port = 0;
    std::atomic<int> m_open{0};
    std::atomic<long long> m_lastSent{0};
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_bodies;
    std::vector<std::string> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

}  // namespace lumvar::testing
