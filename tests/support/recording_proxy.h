// An HTTP proxy on 127.0.0.1 for tests: it records the request line of every
// request it is sent, as it arrived (absolute form, "GET http://host:port/p
// HTTP/1.1"), and passes each request on to its loopback target, so the
// program behind it works as without it. Only loopback targets (127.0.0.1,
// localhost, [::1]) are reached; any other gets a 502 of the proxy's own.
// One request per connection; Qt-free.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "tests/support/raw_server.h"

namespace lumvar::test {

class RecordingProxy {
public:
    RecordingProxy();

    [[nodiscard]] int port() const { return m_server.port(); }
    // "http://127.0.0.1:<port>", as --proxy or http_proxy takes it.
    [[nodiscard]] std::string address() const;
    // The first line of every request received so far, in order.
    [[nodiscard]] std::vector<std::string> requestLines() const;

private:
    RawServer m_server;
};

// A SOCKS proxy (versions 4, 4a, 5 without authentication, 5 with host
// names) on 127.0.0.1 for tests: it records the target of every connection
// it is asked for ("127.0.0.1:8080", or the name as sent), then carries one
// HTTP request to that target on loopback and its reply back.
class RecordingSocksProxy {
public:
    RecordingSocksProxy();

    [[nodiscard]] int port() const { return m_server.port(); }
    // The targets asked for so far, in order.
    [[nodiscard]] std::vector<std::string> targets() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_targets;
    RawServer m_server;
};

// A handler for a RawServer that passes each request, as it is, on to
// 127.0.0.1:`port` and sends back the reply: a front on another address (say
// [::1]) for a site that listens on 127.0.0.1 only.
[[nodiscard]] RawServer::Handler forwardingTo(int port);

}  // namespace lumvar::test
