/*
 * Plays a web server on the loopback address that answers with stalls, endless bodies, cut
 * transfers, broken chunks and odd headers, picked by the request's path. One thread accepts
 * sockets and starts a thread per connection, which reads one request head, records it, sends the
 * chosen reply and closes. Bodies registered by a test and the recorded heads are shared between
 * those threads and the test, so both stay under one mutex. A single stop signal wakes the accept
 * wait and the connection waits, which lets the destructor join the threads even in the middle of
 * a stall.
 */
#include "tests/hostile/hostile_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "tests/support/loopback_socket.h"

namespace lumvar::testing {

namespace {

// The length is spelled out because the data holds zero bytes: a view made from the literal alone
// would end at the first of them, after three bytes.
constexpr std::string_view kGzipBytes(
    "\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03\xB3\xC9\x28\xC9\xCD\xB1\xCB\xCB\x2F\x51\x28\xC9"
    "\x57\x48\x4A\x55\xC8\xCC\x4B\xCB\x49\x2C\x49\x4D\xB1\xD1\x07\x4B\x00\x00\x4E\x0D\xCC\x5B"
    "\x1F\x00\x00\x00",
    48);

// Whatever is passed as extra must be whole header lines, each with its own line break, since the
// blank line that ends the head follows directly.
std::string okHead(std::string_view extra) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n" + std::string(extra) +
           "\r\n";
}

}  // namespace

// One accepted socket: reads the request head, sends, pauses; every wait also
// watches the server's stop signal so the destructor never waits on a stall.
// Every reply says "Connection: close": one request per connection, so the
// client never sends a request on a connection the server has left.
class HostileServer::Connection {
public:
    Connection(int fd, int stopFd) : m_fd(fd), m_stopFd(stopFd) {}

    // Through the blank line; "" when the peer closes or 5 s pass.
    std::string readHead() {
        std::string data;
        // Searches all the data gathered so far, as the blank line may be split between two reads.
        while (data.find("\r\n\r\n") == std::string::npos) {
            if (!waitFor(POLLIN, 5000)) return {};
            char buffer[8192];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) return {};
            data.append(buffer, static_cast<std::size_t>(n));
        }
        // The last header's line break and the blank line are left off, along with anything
        // received after them.
        return data.substr(0, data.find("\r\n\r\n"));
    }

    // False once the peer is gone or the server stops.
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            if (!waitFor(POLLOUT, 5000)) return false;
            // Without MSG_NOSIGNAL a client that has hung up would kill the test process with
            // SIGPIPE. MSG_DONTWAIT keeps a full socket buffer from blocking here, where the stop
            // signal goes unseen; the loop goes back to polling instead.
            const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) {
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
            m_sent += n;
        }
        return true;
    }

    // False when the server stops or the peer closes meanwhile.
    bool pause(int ms) {
        // POLLRDHUP reports the peer's close without reading from the socket.
        pollfd fds[2] = {{m_fd, POLLRDHUP, 0}, {m_stopFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, ms);
        // Zero means the full time passed with no event; a hang-up, a stop or a failed poll ends
        // the pause early.
        return ready == 0;
    }

    void holdUntilClosed() {
        while (pause(1000)) {}
    }

    // Ends the connection with a reset instead of a close.
    void reset() {
        // Lingering switched on with zero seconds makes the later close drop unsent data and send
        // a reset. Nothing happens until the thread that ran the handler closes the socket.
        linger option{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    }

    long long sent() const { return m_sent; }

private:
    bool waitFor(short events, int ms) {
        pollfd fds[2] = {{m_fd, events, 0}, {m_stopFd, POLLIN, 0}};
        // A raised stop wins even when the socket is ready, so an endless sender quits at its next
        // piece.
        return ::poll(fds, 2, ms) > 0 && fds[1].revents == 0 && (fds[0].revents & events) != 0;
    }

    int m_fd;
    int m_stopFd;
    // Bytes the kernel took over, heads included; the peer may have received fewer.
    long long m_sent = 0;
};

HostileServer::HostileServer() {
    const testing::LoopbackListener listener = testing::listenOnLoopback(64, "hostile server");
    m_listenFd = listener.fd;
    m_port = listener.port;
    // Started last, because the loop uses the listening socket set above.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

HostileServer::~HostileServer() {
    m_stop.raise();
    // Once the acceptor has ended, no further connection thread can be added to the list taken
    // below.
    m_acceptor.join();
    std::vector<std::thread> connections;
    {
        const std::lock_guard lock(m_mutex);
        // Taken out under the lock but joined without it: a handler may still need the mutex to
        // record its request, and joining while holding it would deadlock.
        connections.swap(m_connections);
    }
    for (std::thread& connection : connections) connection.join();
    ::close(m_listenFd);
}

void HostileServer::serve(const std::string& path, std::string body) {
    const std::lock_guard lock(m_mutex);
    // Serving the same path again replaces the body for later requests; a reply under way has its
    // own copy.
    m_bodies[path] = std::move(body);
}

std::string HostileServer::url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(pathAndQuery);
}

std::vector<std::string> HostileServer::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

int HostileServer::requestCount() const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_requests.size());
}

int HostileServer::requestsFor(std::string_view path) const {
    const std::lock_guard lock(m_mutex);
    int count = 0;
    for (const std::string& head : m_requests) {
        // For "GET /s?k=x HTTP/1.1" the target starts at 4 and the question mark is at 6, so "/s"
        // is compared and the query ignored.
        const std::size_t at = head.find(' ') + 1;
        const std::size_t end = head.find_first_of(" ?", at);
        if (std::string_view(head).substr(at, end - at) == path) ++count;
    }
    return count;
}

std::string HostileServer::bodyPrefix(std::size_t length) {
    std::string body;
    body.reserve(length);
    // The alphabet repeats every 26 bytes. A 64 KiB piece ends on "p", so pieces sent back to back
    // restart at "a" and an expected body must be built from the same piece size.
    for (std::size_t i = 0; i < length; ++i) body.push_back(static_cast<char>('a' + i % 26));
    return body;
}

std::string HostileServer::gzipBody() { return std::string(kGzipBytes); }

std::string HostileServer::longHeaderBlock() {
    std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 7\r\n";
    // Filler up to just short of the 4999 bytes a caller sees, then a cookie
    // and a redirect target that straddle and pass that cut.
    while (head.size() < 4960) head += "X-Filler: " + std::string(40, 'f') + "\r\n";
    head += "Set-Cookie: cut=1234567890123456789012345678901234567890; path=/\r\n";
    head += "Location: http://127.0.0.1:1/beyond-the-cut\r\n\r\n";
    return head;
}

void HostileServer::acceptLoop() {
    while (true) {
        const int fd = acceptUnlessStopped(m_listenFd, m_stop);
        if (fd < 0) return;
        // Counted before the thread exists, so its decrement can't come first.
        ++m_open;
        const std::lock_guard lock(m_mutex);
        m_connections.emplace_back([this, fd] {
            handle(fd);
            ::close(fd);
            --m_open;
        });
    }
}

void HostileServer::handle(int fd) {
    Connection c(fd, m_stop.fd());
    const std::string head = c.readHead();
    if (head.empty()) return;
    const std::size_t targetAt = head.find(' ') + 1;
    const std::string target = head.substr(targetAt, head.find(' ', targetAt) - targetAt);
    const std::string path = target.substr(0, target.find('?'));
    std::string body;
    bool fixed = false;
    {
        const std::lock_guard lock(m_mutex);
        // Recorded before any reply goes out, so a client holding a reply finds its request
        // already counted.
        m_requests.push_back(head);
        // Registered bodies are looked up first and so override a built-in path of the same name.
        // The copy lets the sending run without the lock.
        if (auto found = m_bodies.find(path); found != m_bodies.end()) {
            body = found->second;
            fixed = true;
        }
    }
    const auto done = [&] { m_lastSent = c.sent(); };

    if (fixed) {
        c.send(okHead("Content-Length: " + std::to_string(body.size()) + "\r\n") + body);
    } else if (path == mode::kSilent) {
        c.holdUntilClosed();
    } else if (path == mode::kDribble) {
        const std::string reply = okHead("Content-Length: 64\r\n") + bodyPrefix(64);
        // The head trickles too: its 83 bytes alone need 164 s, so a client with a shorter limit
        // never sees a complete head.
        for (const char byte : reply) {
            if (!c.send(std::string_view(&byte, 1)) || !c.pause(2000)) break;
        }
    } else if (path == mode::kDrip) {
        // Twice the low-speed limit, so only an overall deadline ends it.
        c.send(okHead("Content-Length: 100000000\r\n"));
        const std::string piece = bodyPrefix(20);
        while (c.send(piece) && c.pause(100)) {}
    } else if (path == mode::kEndless) {
        // With no length given, only the end of the connection could end this body.
        c.send(okHead(""));
        const std::string piece = bodyPrefix(64 * 1024);
        while (c.send(piece)) {}
    } else if (path == mode::kShort || path == mode::kReset) {
        c.send(okHead("Content-Length: " + std::to_string(kDeclaredLength) + "\r\n") +
               bodyPrefix(kSentBeforeClose));
        // Let the bytes arrive before the connection goes, so what the client
        // keeps does not depend on timing.
        c.pause(200);
        if (path == mode::kReset) c.reset();
    } else if (path == mode::kBadChunk || path == mode::kHugeChunk || path == mode::kNegativeChunk) {
        // A valid first chunk precedes each bad size, so "hello" can be delivered before parsing
        // fails. Twenty hex digits make 80 bits, more than a 64-bit size can hold.
        const std::string next = path == mode::kBadChunk    ? "zz\r\nworld\r\n0\r\n\r\n"
                                 : path == mode::kHugeChunk ? "FFFFFFFFFFFFFFFFFFFF\r\nworld\r\n0\r\n\r\n"
                                                            : "-5\r\nworld\r\n0\r\n\r\n";
        c.send(okHead("Transfer-Encoding: chunked\r\n") + "5\r\nhello\r\n" + next);
        c.pause(200);
    } else if (path == mode::kManyHeaders) {
        std::string reply = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 7\r\n";
        for (int i = 0; i < 1700; ++i) reply += "X-Many-" + std::to_string(i) + ": v\r\n";
        c.send(reply + "\r\nmany ok");
    } else if (path == mode::kLongHeaders) {
        c.send(longHeaderBlock() + "long ok");
    } else if (path == mode::kLoop) {
        // The target is the request's own path without its query, so following it leads straight
        // back here.
        c.send("HTTP/1.1 302 Found\r\nConnection: close\r\nLocation: " + path +
               "\r\nContent-Length: 4\r\n\r\nloop");
    } else if (path == mode::kToFile) {
        c.send(
            "HTTP/1.1 302 Found\r\nConnection: close\r\nLocation: file:///etc/passwd\r\nContent-Length: "
            "5\r\n\r\nmoved");
    } else if (path == mode::kGzip) {
        // Sent compressed whether or not the request offered to accept it.
        c.send(okHead("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(kGzipBytes.size()) +
                      "\r\n") +
               std::string(kGzipBytes));
    } else {
        c.send("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    }
    done();
}

}  // namespace lumvar::testing
