// The plain GET: an address in, the reply body out. A thin layer over
// Session::fetchFile (net/session.h), with the session's file transport (by
// default 30 s, 8 KiB and the environment's proxy settings).
//
// fetchUrlBytes sends "GET" with HTTP/1.0, its own User-Agent and a single
// "Accept: */*" line; no body, no referrer, no caller cookies (the
// session's cookie jar and redirects stay in force). It takes the system's
// proxy configuration (the http_proxy, https_proxy and no_proxy environment
// variables). Only "http://" and "https://" addresses are fetched; a fragment
// is not sent. A reply of any status gives its body; every failure gives empty
// bytes, except a body that breaks off or passes the cap, which gives the
// bytes received until then. Callable from any thread; fetches share nothing
// but the session's cookie jar.
#pragma once

#include <string_view>

#include "core/net/session.h"
#include "core/text/text_ops.h"

namespace lumvar::net {

text::Bytes fetchUrlBytes(Session& session, std::string_view address);

}  // namespace lumvar::net
