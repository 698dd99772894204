// One HTTP exchange on libcurl: the only code that talks to libcurl. Internal
// to net/: nothing here names a libcurl type, and libcurl's headers stay in
// the .cpp file.
//
// The transfer writes the request as net/request.h describes it and fills the
// whole Reply: its kind, the final reply's headers and body, and on a failure
// why (Failure, libcurl's message, the address tried).
#pragma once

#include <memory>
#include <string_view>

#include "core/net/request.h"
#include "core/net/session.h"

namespace lumvar::net::detail {

// A session's cookies (CookieJar, declared in net/session.h), shared by every
// transfer that uses them and locked around each use.
[[nodiscard]] std::unique_ptr<CookieJar, CookieJarDeleter> makeCookieJar();

// Sends `request` to `url` (absolute, its object already wire-safe; the
// request's address is for messages only) within `transport`, whose proxy, if
// explicit, is already in libcurl's form. `jar` is used when the request asks
// for the cookie store; null: none.
[[nodiscard]] Reply runTransfer(const Request& request, std::string_view url, const Transport& transport,
                                CookieJar* jar);

}  // namespace lumvar::net::detail
