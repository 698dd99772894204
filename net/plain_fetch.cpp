#include "net/plain_fetch.h"

#include <array>
#include <cstdint>
#include <mutex>

#include "net/inet_session.h"
#include "net/url_crack.h"

namespace lumvar {
namespace {

constexpr std::string_view kAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr std::string_view kHeaders = "Accept: */*\r\n\r\n";
constexpr std::size_t kReadSize = 4096;

// Both start-up workers fetch at the same moment, so creation is serialized.
// The session is never freed: a worker may still be fetching while static
// objects are destroyed at exit, and the process's end releases it anyway.
const net::InternetSession* sharedSession() {
    static std::mutex mutex;
    static net::InternetSession* session = nullptr;
    const std::lock_guard lock(mutex);
    if (session == nullptr) {
        session = net::InternetSession::open(kAgent, net::INTERNET_OPEN_TYPE_PRECONFIG).release();
    }
    return session;
}

}  // namespace

Bytes fetchUrlBytes(std::string_view address) {
    if (address.empty()) return {};
    address = address.substr(0, address.find('#'));
    const std::optional<net::UrlComponents> parts = net::crackUrl(address);
    if (!parts) return {};

    std::uint32_t flags = net::INTERNET_FLAG_RELOAD | net::INTERNET_FLAG_NO_CACHE_WRITE;
    if (parts->scheme == "https") {
        flags |= net::INTERNET_FLAG_SECURE;
    } else if (parts->scheme != "http") {
        return {};
    }

    const net::InternetSession* session = sharedSession();
    if (session == nullptr) return {};
    auto connection = session->connect(parts->host, parts->port, parts->userName, parts->password);
    if (!connection) return {};
    auto request = connection->openRequest("GET", parts->object, "HTTP/1.0", flags);
    if (!request) return {};
    if (!request->send(kHeaders)) return {};

    Bytes body;
    std::array<char, kReadSize> buffer{};
    std::size_t count = 0;
    while (request->read(buffer.data(), buffer.size(), count) && count > 0) {
        body.append(buffer.data(), count);
    }
    return body;
}

}  // namespace lumvar
