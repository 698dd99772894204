// The plain GET: an address in, the reply body out.
//
// fetchUrlBytes sends "GET" with HTTP/1.0, its own User-Agent and a single
// "Accept: */*" line; no body, no referrer, no caller cookies (the
// process-wide cookie store and redirects stay in force). It takes the system's
// proxy configuration (the http_proxy, https_proxy and no_proxy environment
// variables). Only "http" and "https" addresses are fetched; a fragment is not
// sent. Every failure gives empty bytes, except a body that breaks off, which
// gives the bytes received until then.
//
// All fetches share one session, opened by the first fetch that needs it (two
// threads fetching at once still open just one) and kept until the process
// ends; if opening fails, the next fetch tries again. Callable from any thread.
#pragma once

#include <string_view>

#include "text/text_ops.h"

namespace lumvar {

Bytes fetchUrlBytes(std::string_view address);

}  // namespace lumvar
