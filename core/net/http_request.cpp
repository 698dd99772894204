#include "core/net/http_request.h"

#include "core/net/cookies.h"
#include "core/net/url_parts.h"

namespace lumvar {
namespace {

// The raw header block the routine hands back is cut here, as its callers
// have always read it.
constexpr std::size_t kRawHeaderLimit = 4999;

}  // namespace

void scanReplyHeaders(HttpRequestOptions& options) {
    net::HeaderScan scan = net::scanHeaderBlock(options.rawHeaders);
    if (scan.location) options.returnedHeaders = std::move(*scan.location);
    options.returnedCookies = std::move(scan.cookies);
}

Bytes sendHttpRequest(net::Session& session, std::string_view address, HttpRequestOptions& options) {
    net::Request request;
    request.address = std::string(address);
    request.method = options.method;
    request.useCookieStore = !options.cookieText.has_value();
    request.followRedirects = !options.noRedirect;
    net::Transport transport = session.pages();
    transport.proxy = {net::ProxySetting::Mode::Direct, {}};
    if (options.proxy && !splitAddress(address).secure) {
        transport.proxy = {net::ProxySetting::Mode::Explicit, *options.proxy};
    }
    request.transport = std::move(transport);

    // The block and the body are worked out on copies: a request refused
    // before sending leaves every option as it was.
    std::string block = options.extraHeaders;
    net::completeHeaderBlock(block, address, options.cookieText);
    request.headers = net::headerListOf(block);
    request.agent = net::userAgentFor(options.extraHeaders);
    const bool sendsBody = options.method == net::Method::Post;
    if (sendsBody) {
        request.body = options.postBytes.empty() ? textToBytes(options.postText) : options.postBytes;
    }

    net::Reply reply = session.send(request);
    if (!reply.sent) return {};

    options.extraHeaders = std::move(block);
    if (sendsBody) options.postBytes = std::move(*request.body);
    options.rawHeaders = std::move(reply.rawHeaders);
    if (options.rawHeaders.size() > kRawHeaderLimit) options.rawHeaders.resize(kRawHeaderLimit);
    scanReplyHeaders(options);
    if (options.cookieText) mergeCookies(*options.cookieText, options.returnedCookies);
    if (options.returnedHeaders.empty()) options.returnedHeaders = options.rawHeaders;
    return std::move(reply.body);
}

Bytes sendHttpRequest(net::Session& session, std::string_view address, net::Method method) {
    HttpRequestOptions options;
    options.method = method;
    return sendHttpRequest(session, address, options);
}

}  // namespace lumvar
