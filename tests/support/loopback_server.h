// An HTTP server on 127.0.0.1 for tests: serves fixed bytes per path, counts
// requests, and is stopped and joined when it goes out of scope.
#pragma once

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace lumvar::testing {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Serves `body` (any bytes) with `status` for GET and POST of `path`
    // (query ignored), after `delayMs`. Other paths get 404.
    void serve(const std::string& path, std::string body, int delayMs = 0, int status = 200);

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] std::string url(const std::string& pathAndQuery) const;
    [[nodiscard]] int requestCount() const { return m_requests.load(); }
    // The target (path and query, as sent) of the last request.
    [[nodiscard]] std::string lastTarget() const;

private:
    struct Reply {
        std::string body;
        int delayMs = 0;
        int status = 200;
    };
    void handle(const httplib::Request& request, httplib::Response& response);

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<int> m_requests{0};
    mutable std::mutex m_mutex;
    std::map<std::string, Reply> m_replies;
    std::string m_lastTarget;
};

// An address on 127.0.0.1 whose port nothing listens on.
[[nodiscard]] std::string refusedUrl(const std::string& path);

}  // namespace lumvar::testing
