/*
 * Gives a test byte-level control over an HTTP exchange. One thread accepts connections in turn
 * and hands each to the handler, which reads and sends through a RawConnection; the requests read
 * are recorded under a mutex for the test to inspect. Blocking waits also poll a shared stop
 * signal, so the destructor can end the thread even while a handler is stalled.
 */
#include "tests/support/raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <utility>

#include "tests/support/loopback_socket.h"

namespace lumvar::test {
namespace {

// Applies to each wait for more bytes, not to a whole request.
constexpr auto kReadTimeout = std::chrono::seconds(5);

// `head` comes without its closing blank line, so the last header has no line break and `end` is
// npos there. Names compare without regard to case. "Content-Length: 5" gives 5, as strtoul skips
// the space; a missing or non-numeric length gives 0, meaning no body.
std::size_t contentLengthOf(std::string_view head) {
    std::size_t pos = 0;
    while (pos < head.size()) {
        const std::size_t end = head.find("\r\n", pos);
        std::string_view line = head.substr(pos, end - pos);
        pos = end == std::string_view::npos ? head.size() : end + 2;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string name(line.substr(0, colon));
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (name == "content-length") {
            return static_cast<std::size_t>(
                std::strtoul(std::string(line.substr(colon + 1)).c_str(), nullptr, 10));
        }
    }
    return 0;
}

}  // namespace

// --- connection ------------------------------------------------------------

bool RawConnection::waitReadable() {
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_server.m_stop->fd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(std::chrono::milliseconds(kReadTimeout).count()));
    // A raised stop signal wins even when data is ready, so a handler cannot keep reading during
    // shutdown.
    return ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && fds[1].revents == 0;
}

std::string RawConnection::readSome() {
    // Bytes left over from the previous request come first, without touching the socket.
    if (!m_pending.empty()) return std::exchange(m_pending, {});
    if (!waitReadable()) return {};
    char buffer[65536];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    // Empty stands for end of stream, an error, a timeout or a stop alike; callers treat them all
    // as the end.
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string RawConnection::readRequest() {
    std::string data = std::exchange(m_pending, {});
    std::size_t headEnd = data.find("\r\n\r\n");
    while (headEnd == std::string::npos) {
        const std::string more = readSome();
        if (more.empty()) break;
        data += more;
        headEnd = data.find("\r\n\r\n");
    }
    if (headEnd != std::string::npos) {
        // The 4 is the blank line's "\r\n\r\n". For "POST / HTTP/1.1\r\nContent-Length:
        // 5\r\n\r\nhello" the head ends at 34, so the total is 34 + 4 + 5 = 43 bytes.
        const std::size_t total = headEnd + 4 + contentLengthOf(std::string_view(data).substr(0, headEnd));
        while (data.size() < total) {
            const std::string more = readSome();
            if (more.empty()) break;
            data += more;
        }
        if (data.size() > total) {
            // Anything beyond the total belongs to the next request on this connection and waits
            // for the next read.
            m_pending = data.substr(total);
            data.resize(total);
        }
    }
    // Recorded even when cut short: a client that connects and sends nothing leaves an empty
    // entry.
    m_server.record(data);
    return data;
}

void RawConnection::record(std::string bytes) { m_server.record(std::move(bytes)); }

void RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a client that hung up into an error return; otherwise SIGPIPE could
        // end the test program. A send may take only part of the bytes, hence the loop.
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// True when the full duration passed, false when the stop signal cut it short.
bool RawConnection::pause(std::chrono::milliseconds duration) {
    pollfd fd = {m_server.m_stop->fd(), POLLIN, 0};
    return ::poll(&fd, 1, static_cast<int>(duration.count())) == 0;
}

// Holds the connection open in silence until the server is being destroyed.
void RawConnection::stall() {
    pollfd fd = {m_server.m_stop->fd(), POLLIN, 0};
    ::poll(&fd, 1, -1);
}

// --- server ----------------------------------------------------------------

RawServer::RawServer(Handler handler) : m_handler(std::move(handler)) {
    const testing::LoopbackListener listener = testing::listenOnLoopback(16, "raw server");
    m_listenFd = listener.fd;
    m_port = listener.port;
    start();
}

RawServer::RawServer(OnIpv6, Handler handler) : m_handler(std::move(handler)), m_ipv6(true) {
    const testing::LoopbackListener listener = testing::listenOnLoopback6(16);
    m_listenFd = listener.fd;
    m_port = listener.port;
    // Without IPv6 loopback no thread or stop signal exists, which is why the destructor returns
    // early on a negative descriptor.
    if (m_listenFd >= 0) start();
}

void RawServer::start() {
    // Must exist before the thread starts, since serve() dereferences it at once.
    m_stop = std::make_unique<testing::StopSignal>();
    m_thread = std::thread([this] { serve(); });
}

RawServer::~RawServer() {
    if (m_listenFd < 0) return;
    // Raise before joining, or the thread could wait in accept or stall() forever. The listening
    // socket closes only after the join because the thread still uses it.
    m_stop->raise();
    m_thread.join();
    ::close(m_listenFd);
}

void RawServer::serve() {
    while (true) {
        const int fd = testing::acceptUnlessStopped(m_listenFd, *m_stop);
        if (fd < 0) return;
        int index = 0;
        {
            const std::lock_guard lock(m_mutex);
            // Numbers connections from 0 in the order accepted; replyInTurn() picks its reply by
            // this index.
            index = m_connections++;
        }
        RawConnection connection(*this, fd, index);
        m_handler(connection);
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }
}

void RawServer::record(std::string request) {
    const std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(request));
}

std::string RawServer::url(std::string_view path) const {
    // An IPv6 address needs brackets in a URL to keep its colons apart from the port's.
    return (m_ipv6 ? "http://[::1]:" : "http://127.0.0.1:") + std::to_string(m_port) + std::string(path);
}

std::vector<std::string> RawServer::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

int RawServer::connectionCount() const {
    const std::lock_guard lock(m_mutex);
    return m_connections;
}

// Binding with port 0 lets the system pick a free one. The socket never listens and is closed
// again, so connecting there is refused unless another program takes the port meanwhile.
int refusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string okReply(std::string_view body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           std::string(body);
}

RawServer::Handler replyWith(std::string reply) {
    return [reply = std::move(reply)](RawConnection& c) {
        c.readRequest();
        c.send(reply);
    };
}

RawServer::Handler replyInTurn(std::vector<std::string> replies) {
    return [replies = std::move(replies)](RawConnection& c) {
        c.readRequest();
        // The last reply repeats: with two replies, connections 0, 1 and 2 get the first, second
        // and second. `replies` must not be empty, as size() - 1 would wrap around.
        c.send(replies[std::min(static_cast<std::size_t>(c.index()), replies.size() - 1)]);
    };
}

// --- environment -----------------------------------------------------------

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name) {
    const char* old = std::getenv(name);
    // Kept apart from the value, so that a variable set to "" is restored as empty and not
    // removed.
    m_had = old != nullptr;
    // Copied, because changing the variable may invalidate the pointer getenv() returned.
    if (m_had) m_old = old;
    if (value != nullptr) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (m_had) {
        ::setenv(m_name.c_str(), m_old.c_str(), 1);
    } else {
        ::unsetenv(m_name.c_str());
    }
}

}  // namespace lumvar::test
