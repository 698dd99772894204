// A small HTTP server on 127.0.0.1 in a child process, for the window
// measurements: its work and its waits stay out of the measured process's CPU
// time. Each route serves fixed bytes after a delay, one connection at a time,
// and reports through a pipe when the last byte of each reply has been handed
// to the kernel, on the system-wide monotonic clock.
//
// Start it before any thread exists in the process (it forks).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace lumvar::bench {

struct ServedRoute {
    std::string path;  // matched without the query
    std::string body;
    std::chrono::milliseconds delay{0};
};

struct SentReply {
    std::string path;
    std::chrono::steady_clock::time_point sentAt;  // last byte written
};

class ForkedServer {
public:
    explicit ForkedServer(const std::vector<ServedRoute>& routes);
    ~ForkedServer();
    ForkedServer(const ForkedServer&) = delete;
    ForkedServer& operator=(const ForkedServer&) = delete;

    [[nodiscard]] bool running() const { return m_child > 0; }
    [[nodiscard]] std::string url(const std::string& pathAndQuery) const;

    // The next reply the server finished sending; nothing after `timeout`.
    [[nodiscard]] std::optional<SentReply> nextSent(std::chrono::milliseconds timeout);

private:
    pid_t m_child = -1;
    int m_port = 0;
    int m_reports = -1;  // read end of the child's report pipe
};

}  // namespace lumvar::bench
