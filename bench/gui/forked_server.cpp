/*
 * Serves fixed pages over HTTP from a forked child, so that a benchmark can time clients without
 * counting the server's work. The constructor binds a loopback port and opens a pipe, then forks;
 * the child loops in serve() while the parent keeps the port and the pipe's read end. Each reply
 * written whole puts one Report into that pipe, which nextSent() turns back into a SentReply. The
 * destructor stops the child and reaps it.
 */
#include "bench/gui/forked_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace lumvar::bench {
namespace {

// What the child writes into the pipe per reply: fixed size, so one read()
// takes one report whole (pipe writes this small are atomic).
struct Report {
    std::int64_t sentAtNs;
    // Holds at most 55 characters and the terminating zero; a longer path arrives cut.
    char path[56];
};

// write() may take only part of a large body, so the loop carries on from where the last call
// stopped.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The request head, up to its blank line (the search's POST has no body).
std::string readHead(int fd) {
    std::string head;
    char buffer[4096];
    // Searches the whole head again after each read, since the blank line may be split between two
    // reads; 64 KiB bounds a head that never ends.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
}

// For "GET /s?k=film HTTP/1.1" the first space is at 3 and the "?" at 6, so substr(4, 2) gives
// "/s".
std::string pathOf(const std::string& head) {
    const std::size_t start = head.find(' ');
    if (start == std::string::npos) return {};
    const std::size_t end = head.find_first_of(" ?", start + 1);
    return head.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

[[noreturn]] void serve(int listener, int reports, const std::vector<ServedRoute>& routes) {
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        const std::string path = pathOf(readHead(client));
        const ServedRoute* route = nullptr;
        for (const ServedRoute& candidate : routes) {
            // No break: of two routes with the same path, the later one answers.
            if (candidate.path == path) route = &candidate;
        }
        const std::string body = route ? route->body : std::string("not here");
        // The delay comes before the first byte, so the client waits on an open connection with
        // nothing to read.
        if (route) std::this_thread::sleep_for(route->delay);
        const std::string head =
            std::string(route ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
            "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n";
        if (writeAll(client, head.data(), head.size()) && writeAll(client, body.data(), body.size())) {
            Report report{};
            report.sentAtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
            std::strncpy(report.path, path.c_str(), sizeof report.path - 1);
            (void)writeAll(reports, reinterpret_cast<const char*>(&report), sizeof report);
        }
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }
}

}  // namespace

ForkedServer::ForkedServer(const std::vector<ServedRoute>& routes) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int pipeEnds[2];
    // Port 0 lets the kernel choose a free one, which getsockname() writes back into `address`.
    // Listening before the fork means a client can connect as soon as the constructor returns,
    // even if the child has not reached accept().
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        ::close(listener);
        // m_child stays -1, so running() is false.
        return;
    }
    m_port = ntohs(address.sin_port);
    m_child = ::fork();
    if (m_child == 0) {
        // The server ends with the measured process, however that ends, and
        // holds none of its output streams open.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() == 1) ::_exit(0);
        const int nothing = ::open("/dev/null", O_RDWR);
        for (int stream = 0; stream <= 2; ++stream) ::dup2(nothing, stream);
        ::close(pipeEnds[0]);
        // Never returns, so the child cannot run on into the caller's code.
        serve(listener, pipeEnds[1], routes);
    }
    ::close(listener);
    ::close(pipeEnds[1]);
    m_reports = pipeEnds[0];
}

ForkedServer::~ForkedServer() {
    // The guard matters: kill() with -1 would signal every process this user may signal.
    if (m_child > 0) {
        ::kill(m_child, SIGTERM);
        ::waitpid(m_child, nullptr, 0);
    }
    if (m_reports >= 0) ::close(m_reports);
}

std::string ForkedServer::url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + pathAndQuery;
}

std::optional<SentReply> ForkedServer::nextSent(std::chrono::milliseconds timeout) {
    pollfd waiting{m_reports, POLLIN, 0};
    // If the child has gone, poll() wakes at once and read() yields 0 bytes, so the result is
    // empty before the timeout is up.
    if (m_reports < 0 || ::poll(&waiting, 1, static_cast<int>(timeout.count())) <= 0) return {};
    Report report{};
    if (::read(m_reports, &report, sizeof report) != static_cast<ssize_t>(sizeof report)) return {};
    return SentReply{report.path,
                     std::chrono::steady_clock::time_point(std::chrono::nanoseconds(report.sentAtNs))};
}

}  // namespace lumvar::bench
