// One HTTP exchange on libcurl, for the handle-shaped client (inet_session.h).
// Internal to net/: nothing here names a libcurl type, and libcurl's headers
// stay in the .cpp file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumvar::net::detail {

struct TransferRequest {
    std::string url;  // absolute, object already made wire-safe
    std::string verb;
    bool http10 = false;
    std::vector<std::string> headerLines;
    std::optional<std::string_view> body;  // nullopt: no body at all
    std::string agent;                     // "": no User-Agent of the client's own
    // nullopt: direct; "": the system's configuration (environment variables);
    // otherwise the proxy to use.
    std::optional<std::string> proxy;
    bool useCookieStore = true;
    bool followRedirects = true;
    std::string redirectProtocols;  // e.g. "http,https"
    std::string userName;
    std::string password;
};

struct TransferOutcome {
    bool replied = false;          // some reply's status line arrived
    bool finalHeaders = false;     // a final reply's headers arrived
    bool bodyComplete = false;     // ...and its body arrived whole
    std::string rawHeaders;        // final reply: status and header lines, each ended by CR LF
    std::string body;
};

[[nodiscard]] TransferOutcome runTransfer(const TransferRequest& request);

// True when the name resolves to an address.
[[nodiscard]] bool hostResolves(const std::string& host);

}  // namespace lumvar::net::detail
