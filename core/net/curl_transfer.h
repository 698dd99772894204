// One HTTP exchange on libcurl: the only code that talks to libcurl. Internal
// to net/: nothing here names a libcurl type, and libcurl's headers stay in
// the .cpp file.
//
// What goes on the wire: the request line, Host, the agent (unless a header
// line carries its own), the given header lines in order, cookies of the
// process-wide store when asked, and with a body its Content-Length; nothing
// else (no Accept, Expect, Accept-Encoding or Proxy-Connection of libcurl's
// own). The URL's object must already be wire-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/request.h"

namespace lumvar::net::detail {

struct TransferRequest {
    std::string url;  // absolute, object already made wire-safe
    std::string_view verb;
    bool http10 = false;
    std::vector<std::string> headerLines;
    std::optional<std::string_view> body;  // nullopt: no body at all
    std::string_view agent;                // "": no User-Agent of the transfer's own
    ProxySetting proxy;
    bool useCookieStore = true;
    bool followRedirects = true;
    std::string_view redirectProtocols;  // e.g. "http,https"
    RequestLimits limits;
};

enum class TransferEnd {
    Complete,     // the final reply arrived whole
    BodyBroke,    // the final reply's headers arrived, its body broke off or hit the cap
    TimedOut,     // a deadline, the connect timeout or the low-speed limit passed
    NotResolved,  // the host (or the proxy) has no address: nothing was sent
    Failed,       // anything else before a final reply (refused, reset, TLS, redirects)
};

struct TransferOutcome {
    TransferEnd end = TransferEnd::Failed;
    bool finalHeaders = false;  // a final reply's headers arrived
    std::string rawHeaders;     // the last reply's status and header lines, each ended by CR LF
    std::string body;           // the final reply's body (empty without final headers)
    std::string reason;         // short English words when end is not Complete
};

[[nodiscard]] TransferOutcome runTransfer(const TransferRequest& request);

}  // namespace lumvar::net::detail
