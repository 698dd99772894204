/*
 * Answers HTTP requests from a table of prepared replies, on a thread that runs the httplib accept
 * loop. Tests fill the table with serve() while handle() reads it, so a mutex guards the table and
 * the last target; the request counter is atomic and needs no lock.
 */
#include "tests/support/loopback_server.h"

#include <chrono>

namespace lumvar::testing {

LoopbackServer::LoopbackServer() {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    // The patterns match every path, so handle() also counts and records requests that end in 404.
    m_server.Get(".*", handler);
    m_server.Post(".*", handler);
    // Binding happens before the thread starts, so the port is known when the constructor returns.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so wait for it.
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    m_server.stop();
    m_thread.join();
}

void LoopbackServer::serve(const std::string& path, std::string body, int delayMs, int status) {
    std::lock_guard lock(m_mutex);
    m_replies[path] = Reply{std::move(body), delayMs, status};
}

std::string LoopbackServer::url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + pathAndQuery;
}

std::string LoopbackServer::lastTarget() const {
    std::lock_guard lock(m_mutex);
    return m_lastTarget;
}

void LoopbackServer::handle(const httplib::Request& request, httplib::Response& response) {
    ++m_requests;
    Reply reply;
    bool known = false;
    {
        std::lock_guard lock(m_mutex);
        m_lastTarget = request.target;
        if (auto found = m_replies.find(request.path); found != m_replies.end()) {
            // Copied so that the delay below runs without the lock, leaving serve() and other
            // requests free to proceed.
            reply = found->second;
            known = true;
        }
    }
    if (!known) {
        response.status = 404;
        return;
    }
    if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
    response.status = reply.status;
    response.set_content(reply.body, "text/html");
}

std::string refusedUrl(const std::string& path) {
    int port = 0;
    {
        LoopbackServer closed;
        // Leaving this scope stops the server, so its port was valid a moment ago but no longer
        // accepts connections.
        port = closed.port();
    }
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace lumvar::testing
