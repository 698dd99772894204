// A raw HTTP server on loopback for tests where the exact bytes on the wire
// matter: it records each request as it arrived and replies with scripted
// bytes. It listens on 127.0.0.1 (or ::1) at a free port, is ready when
// constructed, serves connections one at a time on its own thread, and is
// stopped and joined when destroyed. Qt-free; shared by the net, hostile and
// command-line suites, with the reply builders they all use.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <memory>
#include <vector>

#include "tests/support/stop_signal.h"

namespace lumvar::test {

class RawServer;

class RawConnection {
public:
    // One request: the header block through its blank line, then as many body
    // bytes as its Content-Length names. Recorded in the server's request list.
    std::string readRequest();
    // Whatever arrives first (up to 64 KiB), unrecorded; "" when the peer closes.
    std::string readSome();
    // Adds bytes read with readSome to the server's request list.
    void record(std::string bytes);
    void send(std::string_view bytes);
    // Returns early, with false, when the server is being stopped.
    bool pause(std::chrono::milliseconds duration);
    // Holds the connection open until the server is stopped.
    void stall();
    // 0 for the first connection the server accepted, 1 for the next...
    [[nodiscard]] int index() const { return m_index; }

private:
    friend class RawServer;
    RawConnection(RawServer& server, int fd, int index) : m_server(server), m_fd(fd), m_index(index) {}
    bool waitReadable();

    RawServer& m_server;
    int m_fd;
    int m_index;
    std::string m_pending;
};

class RawServer {
public:
    using Handler = std::function<void(RawConnection&)>;

    explicit RawServer(Handler handler);
    // On ::1; `listening()` is false when the host has no IPv6 loopback.
    struct OnIpv6 {};
    RawServer(OnIpv6, Handler handler);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] bool listening() const { return m_listenFd >= 0; }
    // "http://127.0.0.1:<port>" (or "http://[::1]:<port>") followed by `path`.
    [[nodiscard]] std::string url(std::string_view path = "/") const;
    // The requests read so far, in order of arrival.
    [[nodiscard]] std::vector<std::string> requests() const;
    [[nodiscard]] int connectionCount() const;

private:
    friend class RawConnection;
    void start();
    void serve();
    void record(std::string request);

    Handler m_handler;
    bool m_ipv6 = false;
    int m_listenFd = -1;
    std::unique_ptr<testing::StopSignal> m_stop;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    int m_connections = 0;
    std::thread m_thread;
};

// A port on loopback where nothing listens (bound, then closed).
[[nodiscard]] int refusedPort();

// Reply builders: "200 OK" with a Content-Length and the body, and a handler
// that reads one request and sends fixed bytes.
[[nodiscard]] std::string okReply(std::string_view body);
[[nodiscard]] RawServer::Handler replyWith(std::string reply);
// Reads one request per connection and sends the connection's own reply: the
// first connection gets replies[0], the next replies[1]; the last repeats.
[[nodiscard]] RawServer::Handler replyInTurn(std::vector<std::string> replies);

// Sets an environment variable (or removes it, for nullptr) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_had;
    std::string m_old;
};

}  // namespace lumvar::test
