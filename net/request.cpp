#include "net/request.h"

#include <charconv>

#include "net/http_request.h"
#include "net/plain_fetch.h"

namespace lumvar::net {
namespace {

// The status code of "HTTP/x.y NNN ..."; 0 when there is none.
int statusOf(std::string_view rawHeaders) {
    const std::size_t space = rawHeaders.find(' ');
    if (!rawHeaders.starts_with("HTTP/") || space == std::string_view::npos) return 0;
    int status = 0;
    const char* first = rawHeaders.data() + space + 1;
    std::from_chars(first, rawHeaders.data() + rawHeaders.size(), status);
    return status;
}

Reply classify(std::string rawHeaders, std::string body) {
    Reply reply;
    reply.status = statusOf(rawHeaders);
    reply.rawHeaders = std::move(rawHeaders);
    reply.body = std::move(body);
    if (reply.status == 0) {
        reply.kind = ReplyKind::NoReply;
        reply.error = "no reply";
    } else if (reply.status >= 400) {
        reply.kind = ReplyKind::HttpError;
        reply.error = "HTTP error " + std::to_string(reply.status);
    } else {
        reply.kind = ReplyKind::Page;
    }
    reply.bodyComplete = reply.arrived();
    return reply;
}

}  // namespace

Reply send(const Request& request) {
    HttpRequestOptions options;
    options.method = request.method == Method::Post ? 1 : 0;
    options.extraHeaders = request.headers;
    if (request.body) options.postBytes = *request.body;
    Bytes body = sendHttpRequest(request.address, options);
    Reply reply = classify(std::move(options.rawHeaders), std::move(body));
    reply.location = options.returnedHeaders;
    reply.cookies = options.returnedCookies;
    return reply;
}

Reply requestPage(std::string_view address, Method method, const Transport& /*transport*/) {
    HttpRequestOptions options;
    options.method = method == Method::Post ? 1 : 0;
    Bytes body = sendHttpRequest(address, options);
    Reply reply = classify(std::move(options.rawHeaders), std::move(body));
    reply.location = options.returnedHeaders;
    reply.cookies = options.returnedCookies;
    return reply;
}

Reply fetchFile(std::string_view address, const Transport& /*transport*/) {
    // Placeholder until the fetch reports its reply: a body counts as a page.
    Bytes body = fetchUrlBytes(address);
    Reply reply;
    reply.kind = body.empty() ? ReplyKind::NoReply : ReplyKind::Page;
    reply.status = body.empty() ? 0 : 200;
    reply.bodyComplete = !body.empty();
    reply.body = std::move(body);
    return reply;
}

}  // namespace lumvar::net
