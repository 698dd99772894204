// A session: the cookie jar and the transports that a program's requests
// share. One per program (the window program's Program holds one, lumvar-cli
// makes one) and one per test, so nothing is kept process-wide.
//
// Requests on several threads may use one session at once: the jar is locked
// around every use, and each request has its own connection and buffers.
// A session must outlive the requests that use it.
#pragma once

#include <memory>
#include <string_view>

#include "core/net/request.h"

namespace lumvar::net {

namespace detail {
class CookieJar;  // net/curl_transfer.h
struct CookieJarDeleter {
    void operator()(CookieJar* jar) const;
};
}  // namespace detail

class Session {
public:
    // `pages` serves the search and detail pages and every request without a
    // transport of its own; `files` the maker's small files (fetchFile).
    explicit Session(Transport pages = {}, Transport files = smallFileTransport());
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    [[nodiscard]] const Transport& pages() const { return m_pages; }
    [[nodiscard]] const Transport& files() const { return m_files; }

    // Sends `request` as it stands, with its own transport or the pages'.
    [[nodiscard]] Reply send(const Request& request);

    // The request routine's GET or POST (pageRequest) with the pages' transport.
    [[nodiscard]] Reply requestPage(std::string_view address, Method method);

    // The plain fetch (fileRequest) with the files' transport; anything but an
    // "http://" or "https://" address is refused as InvalidAddress.
    [[nodiscard]] Reply fetchFile(std::string_view address);

private:
    Transport m_pages;
    Transport m_files;
    std::unique_ptr<detail::CookieJar, detail::CookieJarDeleter> m_jar;
};

}  // namespace lumvar::net
