#include "core/net/http_request.h"

#include "core/net/cookies.h"
#include "core/net/url_parts.h"

namespace lumvar::net {
namespace {

// The raw header block the routine hands back is cut here, as its callers
// have always read it.
constexpr std::size_t kRawHeaderLimit = 4999;

}  // namespace

void scanReplyHeaders(HttpRequestOptions& options) {
    HeaderScan scan = scanHeaderBlock(options.rawHeaders);
    if (scan.location) options.returnedHeaders = std::move(*scan.location);
    options.returnedCookies = std::move(scan.cookies);
}

text::Bytes sendHttpRequest(Session& session, std::string_view address, HttpRequestOptions& options) {
    Request request;
    request.address = std::string(address);
    request.method = options.method;
    request.useCookieStore = !options.cookieText.has_value();
    request.followRedirects = !options.noRedirect;
    Transport transport = session.pages();
    transport.proxy = {ProxySetting::Mode::Direct, {}};
    if (options.proxy && !splitAddress(address).secure) {
        transport.proxy = {ProxySetting::Mode::Explicit, *options.proxy};
    }
    request.transport = std::move(transport);

    // The block and the body are worked out on copies: a request refused
    // before sending leaves every option as it was.
    std::string block = options.extraHeaders;
    completeHeaderBlock(block, address, options.cookieText);
    request.headers = headerListOf(block);
    request.agent = userAgentFor(options.extraHeaders);
    const bool sendsBody = options.method == Method::Post;
    if (sendsBody) {
        request.body = options.postBytes.empty() ? text::textToBytes(options.postText) : options.postBytes;
    }

    Reply reply = session.send(request);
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

text::Bytes sendHttpRequest(Session& session, std::string_view address, Method method) {
    HttpRequestOptions options;
    options.method = method;
    return sendHttpRequest(session, address, options);
}

}  // namespace lumvar::net
