// The HTTP request routine: one complete exchange, the reply body as bytes.
// A thin layer over a session (net/session.h) that keeps the routine's option
// variables: what goes on the wire is the request API's, byte for byte.
//
// Every call builds its header block from the caller's extra headers plus
// fixed defaults (net/request_rules.h), sends a GET or a POST as HTTP/1.1,
// reads the whole body, and then scans the reply headers for a redirect target
// and for cookies. Callable from any thread; calls share nothing but the
// session's cookie jar. Limits are the session's pages' (Session::pages());
// the proxy is the routine's own (below), never the session's.
//
// Options (all optional; an option not given starts empty, GET or false):
//   method           Post: "POST" with a body (postBytes, else postText's
//                    bytes; empty is sent as Content-Length 0); Get: "GET", no
//                    body.
//   postText         the body as text, used when postBytes is empty.
//   cookieText       in/out. Given (even empty): the session's cookie jar is
//                    off for the request, the text is sent as a Cookie line when
//                    not empty, and the reply's cookies are merged into it
//                    (net/cookies.h), new ones first.
//   returnedCookies  out. The name=value parts of the reply's Set-Cookie lines,
//                    joined with "; " (with ";" when cookieText was given). A
//                    Set-Cookie line without a ";" gives an empty entry.
//   extraHeaders     in/out. Header lines separated by CR LF; receives the
//                    complete block as sent.
//   returnedHeaders  in/out. The value of the last header line holding
//                    "Location:" (Content-Location counts too); when none does
//                    and it is still empty, the raw header block.
//   noRedirect       redirects are not followed.
//   postBytes        in/out. The body as bytes; receives postText's bytes when a
//                    body is sent and it was empty.
//   proxy            given: http traffic goes through this host:port, https
//                    traffic directly. Not given: direct.
//   rawHeaders       out. The last reply's status and header lines, each ended
//                    by CR LF, at most 4999 bytes (the scan reads this cut
//                    block); empty when no reply arrived.
//
// The result is empty when the address is refused (see net/request.h) or its
// host has no address, in which case every option is left as it was; it is
// also empty when the reply has no body or no final reply arrived. A body that
// breaks off gives the bytes received until then.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/net/request.h"
#include "core/net/request_rules.h"
#include "core/net/session.h"
#include "core/text/text_ops.h"

namespace lumvar::net {

struct HttpRequestOptions {
    Method method = Method::Get;
    std::string postText;
    std::optional<std::string> cookieText;  // in/out; nullopt = not given
    std::string returnedCookies;            // out
    std::string extraHeaders;               // in/out
    std::string returnedHeaders;            // in/out
    bool noRedirect = false;
    text::Bytes postBytes;             // in/out
    std::optional<std::string> proxy;  // nullopt = not given
    std::string rawHeaders;            // out
};

text::Bytes sendHttpRequest(Session& session, std::string_view address, HttpRequestOptions& options);
// Every option but the method not given.
text::Bytes sendHttpRequest(Session& session, std::string_view address, Method method = Method::Get);

// The header scan that ends every request: reads `rawHeaders`, sets
// `returnedCookies` and, for each line holding "Location:", `returnedHeaders`
// (the last such line wins; nothing else touches it).
void scanReplyHeaders(HttpRequestOptions& options);

}  // namespace lumvar::net
