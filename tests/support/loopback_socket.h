// A listening TCP socket on 127.0.0.1 at a free port, for the raw test
// servers. Header-only, so Qt-free test programs can use it too.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace lumvar::testing {

struct LoopbackListener {
    int fd = -1;
    int port = 0;
};

// Binds `address` (of `family`), listens and reads back the port; fd -1 when
// any step fails.
template <typename SocketAddress>
LoopbackListener listenOn(int family, SocketAddress address, int backlog) {
    LoopbackListener listener;
    listener.fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if (listener.fd < 0 || ::bind(listener.fd, raw, sizeof address) != 0 ||
        ::listen(listener.fd, backlog) != 0 || ::getsockname(listener.fd, raw, &length) != 0) {
        if (listener.fd >= 0) ::close(listener.fd);
        return {};
    }
    listener.port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(raw)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(raw)->sin_port);
    return listener;
}

// Throws std::runtime_error naming `who` when the socket cannot listen.
inline LoopbackListener listenOnLoopback(int backlog, const std::string& who) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const LoopbackListener listener = listenOn(AF_INET, address, backlog);
    if (listener.fd < 0) throw std::runtime_error(who + ": cannot listen on loopback");
    return listener;
}

// The same on ::1; fd -1 when the host has no IPv6 loopback (no throw).
inline LoopbackListener listenOnLoopback6(int backlog) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    return listenOn(AF_INET6, address, backlog);
}

// A port that was free a moment ago: a program started on it may still lose
// it to another, so its starter retries.
inline int freeLoopbackPort(const std::string& who) {
    const LoopbackListener listener = listenOnLoopback(1, who);
    ::close(listener.fd);
    return listener.port;
}

}  // namespace lumvar::testing
