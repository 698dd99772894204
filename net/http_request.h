// The HTTP request routine: one complete exchange, the reply body as bytes.
//
// Every call opens its own session, connection and request (net/inet_session.h),
// builds its header block from the caller's extra headers plus fixed defaults,
// sends a GET or a POST as HTTP/1.1, reads the whole body, takes the raw reply
// headers, closes everything and then scans those headers for a redirect
// target and for cookies. Callable from any thread; calls share nothing but the
// process-wide cookie store.
//
// Options (all optional; an option not given starts empty, 0 or false):
//   method           1: "POST"; anything else "GET". Any value but 0 sends a body.
//   postText         the body as text, used when postBytes is empty.
//   cookieText       in/out. Given (even empty): the process-wide cookie store is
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
//   rawHeaders       out. The final reply's status and header lines, each ended
//                    by CR LF, at most 4999 bytes; empty when no reply arrived.
//
// The result is empty when the session, connection (host name unknown) or
// request cannot be opened, in which case every option is left as it was; it is
// also empty when the reply has no body or none arrived. A body that breaks off
// gives the bytes received until then.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/text_ops.h"

namespace lumvar {

struct HttpRequestOptions {
    int method = 0;
    std::string postText;
    std::optional<std::string> cookieText;  // in/out; nullopt = not given
    std::string returnedCookies;            // out
    std::string extraHeaders;               // in/out
    std::string returnedHeaders;            // in/out
    bool noRedirect = false;
    Bytes postBytes;                        // in/out
    std::optional<std::string> proxy;       // nullopt = not given
    std::string rawHeaders;                 // out
};

Bytes sendHttpRequest(std::string_view address, HttpRequestOptions& options);
// Every option but the method not given.
Bytes sendHttpRequest(std::string_view address, int method = 0);

// The header scan that ends every request: reads `rawHeaders`, sets
// `returnedCookies` and, for each line holding "Location:", `returnedHeaders`
// (the last such line wins; nothing else touches it).
void scanReplyHeaders(HttpRequestOptions& options);

// The text after the line's first ":", trimmed; "" when it holds no ":".
[[nodiscard]] std::string headerLineValue(std::string_view line);

}  // namespace lumvar
