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

// Throws std::runtime_error naming `who` when the socket cannot listen.
inline LoopbackListener listenOnLoopback(int backlog, const std::string& who);

// The same on ::1; fd -1 when the host has no IPv6 loopback (no throw).
inline LoopbackListener listenOnLoopback6(int backlog) {
    LoopbackListener listener;
    listener.fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    socklen_t length = sizeof address;
    if (listener.fd < 0 ||
        ::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.fd, backlog) != 0 ||
        ::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener.fd >= 0) ::close(listener.fd);
        return {};
    }
    listener.port = ntohs(address.sin6_port);
    return listener;
}

inline LoopbackListener listenOnLoopback(int backlog, const std::string& who) {
    LoopbackListener listener;
    listener.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener.fd < 0 ||
        ::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.fd, backlog) != 0 ||
        ::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener.fd >= 0) ::close(listener.fd);
        throw std::runtime_error(who + ": cannot listen on loopback");
    }
    listener.port = ntohs(address.sin_port);
    return listener;
}

}  // namespace lumvar::testing
