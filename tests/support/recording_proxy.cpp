/*
 * Carries HTTP requests from a RawServer connection to a server on loopback and the reply back,
 * behind three fronts: an HTTP proxy, a SOCKS proxy and a plain forwarder. Each works out a
 * Target, has forwardedRequest rewrite the head and lets exchangeWith make one connection for it.
 * The reply is gathered whole before any of it is sent on, so a target that never closes holds up
 * its client. The handlers run on the server's thread, which is why the SOCKS targets are kept
 * under a mutex.
 */
#include "tests/support/recording_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumvar::test {
namespace {

// The defaults matter: port 80 stands when a URL names none, and ipv6 stays false for the callers
// that set just the port and the line.
struct Target {
    bool ipv6 = false;
    int port = 80;
    std::string originLine;  // the request line in origin form
};

// "METHOD http://HOST[:PORT]/path VERSION" with a loopback HOST.
std::optional<Target> targetOf(std::string_view line) {
    const std::size_t methodEnd = line.find(' ');
    const std::size_t versionStart = line.rfind(' ');
    if (methodEnd == std::string_view::npos || versionStart <= methodEnd) return std::nullopt;
    std::string_view url = line.substr(methodEnd + 1, versionStart - methodEnd - 1);
    constexpr std::string_view kScheme = "http://";
    if (!url.starts_with(kScheme)) return std::nullopt;
    url.remove_prefix(kScheme.size());
    const std::size_t pathStart = url.find('/');
    const std::string_view authority = url.substr(0, pathStart);
    const std::string_view path = pathStart == std::string_view::npos ? "/" : url.substr(pathStart);
    Target target;
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 address has colons of its own, so the brackets are looked for before the port's
    // colon. "[::1]:81" gives the host "[::1]", brackets kept for the comparison below, and the
    // port "81", two characters past the closing bracket's position.
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) port = authority.substr(close + 2);
    } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host == "[::1]") {
        target.ipv6 = true;
    } else if (host != "127.0.0.1" && host != "localhost") {
        return std::nullopt;
    }
    if (!port.empty() &&
        std::from_chars(port.data(), port.data() + port.size(), target.port).ec != std::errc{}) {
        return std::nullopt;
    }
    // Both pieces cut from the line keep their space, so the path fits between them with none
    // added.
    target.originLine = std::string(line.substr(0, methodEnd + 1)) + std::string(path) +
                        std::string(line.substr(versionStart));
    return target;
}

// Only the line is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != prefix[i]) return false;
    }
    return true;
}

// The request as the target gets it: origin form, no proxy or connection
// headers, and "Connection: close" so the target's end marks the reply's.
// "" for a request cut off inside its head, which is not forwarded.
std::string forwardedRequest(const Target& target, std::string_view request) {
    const std::size_t headEnd = request.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) return {};
    std::string out = target.originLine + "\r\n";
    // Starts after the request line. The last header's line end is the one found at headEnd, which
    // moves `at` beyond it and ends the loop; a request without headers starts beyond it already.
    std::size_t at = request.find("\r\n") + 2;
    while (at < headEnd) {
        const std::size_t end = request.find("\r\n", at);
        const std::string_view line = request.substr(at, end - at);
        if (!startsWithNoCase(line, "proxy-connection:") && !startsWithNoCase(line, "connection:")) {
            out.append(line).append("\r\n");
        }
        at = end + 2;
    }
    out += "Connection: close\r\n\r\n";
    // The body follows unchanged, so the Content-Length copied with the other headers still holds.
    out.append(request.substr(headEnd + 4));
    return out;
}

// Everything the target answers, up to its close; "" when it cannot be
// reached or there is nothing to send.
std::string exchangeWith(const Target& target, const std::string& request) {
    if (request.empty()) return {};
    const int fd = ::socket(target.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    int connected = -1;
    if (target.ipv6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(static_cast<uint16_t>(target.port));
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The address is loopback whatever host was asked for; the target decides just the family
        // and the port.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(target.port));
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    std::string reply;
    if (connected == 0) {
        std::size_t sent = 0;
        while (sent < request.size()) {
            // send may take only part of the request, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error instead of a SIGPIPE that would end the test program. After a
            // failure the reply is still read, as the target may have answered before closing.
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        char buffer[16384];
        ssize_t got = 0;
        while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return reply;
}

// Sends the same 502 for a target that is not loopback, one that cannot be reached and one that
// closes without a byte. A connection that brings no request gets no reply.
void relay(RawConnection& connection) {
    const std::string request = connection.readRequest();
    if (request.empty()) return;
    const std::optional<Target> target = targetOf(request.substr(0, request.find("\r\n")));
    std::string reply = target ? exchangeWith(*target, forwardedRequest(*target, request)) : std::string();
    if (reply.empty()) {
        reply = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    connection.send(reply);
}

}  // namespace

RawServer::Handler forwardingTo(int port) {
    return [port](RawConnection& connection) {
        const std::string request = connection.readRequest();
        if (request.empty()) return;
        Target target;
        target.port = port;
        // The client takes this server for the site itself and so sends origin form already; the
        // line goes on as it came, without targetOf. When the site gives no answer, nothing is
        // sent back.
        target.originLine = request.substr(0, request.find("\r\n"));
        connection.send(exchangeWith(target, forwardedRequest(target, request)));
    };
}

namespace {

// Network order, high byte first: 0x1F 0x90 is 31 * 256 + 144 = 8080. Without the casts a byte
// above 127 could count as negative. The caller makes sure that both bytes are there.
std::uint16_t portAt(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[at]) << 8) |
                                      static_cast<unsigned char>(bytes[at + 1]));
}

std::string dottedQuad(std::string_view bytes, std::size_t at) {
    std::string out;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) out += '.';
        out += std::to_string(static_cast<unsigned char>(bytes[at + i]));
    }
    return out;
}

// The target of a SOCKS 4/4a or 5 handshake as "host:port" (the reply to the
// handshake sent); "" when the handshake is none of those.
std::string socksHandshake(RawConnection& connection, int& port) {
    const std::string hello = connection.readSome();
    // A SOCKS 4 connect request: version, command 1, two port bytes, four address bytes, then a
    // user id ended by a zero byte. Nine bytes is the shortest, with an empty user id.
    if (hello.size() >= 9 && hello[0] == 4 && hello[1] == 1) {
        port = portAt(hello, 2);
        std::string host = dottedQuad(hello, 4);
        const std::size_t userEnd = hello.find('\0', 8);
        // 4a: an address 0.0.0.x, the name after the user id.
        if (host.starts_with("0.0.0.") && userEnd != std::string::npos) {
            host = hello.substr(userEnd + 1, hello.find('\0', userEnd + 1) - userEnd - 1);
        }
        // The length is given because the reply starts with a zero byte, where a plain C string
        // would end. 0x5a means granted; it is sent before the target has been tried.
        connection.send(std::string("\0\x5a\0\0\0\0\0\0", 8));
        return host + ":" + std::to_string(port);
    }
    if (hello.size() < 3 || hello[0] != 5) return {};
    // Picks method 0, no authentication, without looking at the methods offered. The client sends
    // its connect request only after this answer.
    connection.send(std::string("\x05\0", 2));
    const std::string request = connection.readSome();
    if (request.size() < 10 || request[0] != 5 || request[1] != 1) return {};
    std::string host;
    std::size_t portAtByte = 0;
    if (request[3] == 1) {
        host = dottedQuad(request, 4);
        portAtByte = 8;
    } else if (request[3] == 3) {
        // A name comes with its length in front: "localhost" has 9 at byte 4, its letters at bytes
        // 5 to 13 and the port at 14 and 15.
        const std::size_t length = static_cast<unsigned char>(request[4]);
        host = request.substr(5, length);
        portAtByte = 5 + length;
    } else {
        return {};
    }
    port = portAt(request, portAtByte);
    connection.send(std::string("\x05\0\0\x01\0\0\0\0\0\0", 10));
    return host + ":" + std::to_string(port);
}

}  // namespace

// The server thread uses m_mutex and m_targets, so m_server is declared after them: they exist
// before it starts and are still there while it is being joined.
RecordingSocksProxy::RecordingSocksProxy()
    : m_server([this](RawConnection& connection) {
          int port = 0;
          const std::string target = socksHandshake(connection, port);
          if (target.empty()) return;
          {
              std::lock_guard lock(m_mutex);
              m_targets.push_back(target);
          }
          const std::string request = connection.readRequest();
          Target loopback;
          loopback.port = port;
          loopback.originLine = request.substr(0, request.find("\r\n"));
          connection.send(exchangeWith(loopback, forwardedRequest(loopback, request)));
      }) {}

std::vector<std::string> RecordingSocksProxy::targets() const {
    std::lock_guard lock(m_mutex);
    return m_targets;
}

RecordingProxy::RecordingProxy() : m_server(relay) {}

std::string RecordingProxy::address() const { return "http://127.0.0.1:" + std::to_string(port()); }

std::vector<std::string> RecordingProxy::requestLines() const {
    std::vector<std::string> lines;
    for (const std::string& request : m_server.requests())
        lines.push_back(request.substr(0, request.find("\r\n")));
    return lines;
}

}  // namespace lumvar::test
