#include "core/net/http_request.h"

#include "core/net/cookies.h"
#include "core/net/exchange.h"
#include "core/net/url_parts.h"

namespace lumvar::net {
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

Bytes sendHttpRequest(std::string_view address, HttpRequestOptions& options) {
    const AddressParts parts = splitAddress(address);
    const net::WireShape shape = net::routineShape(options.method, parts.secure,
                                                   options.cookieText.has_value(), options.noRedirect);
    net::Transport transport;
    transport.proxy.mode = net::ProxySetting::Mode::Direct;
    if (options.proxy && !parts.secure) {
        transport.proxy = {net::ProxySetting::Mode::Explicit, *options.proxy};
    }

    // The block and the body are worked out on copies: a request refused
    // before sending leaves every option as it was.
    std::string block = options.extraHeaders;
    net::completeHeaderBlock(block, address, options.cookieText);
    Bytes body = options.postBytes;
    const bool sendsBody = options.method == net::Method::Post;
    if (sendsBody && body.empty()) body = textToBytes(options.postText);
    const std::string agent = net::userAgentFor(options.extraHeaders);

    net::detail::Performed performed = net::detail::perform(
        {address, parts, shape, block,
         sendsBody ? std::optional<std::string_view>(body) : std::nullopt, agent, &transport});
    if (!performed.sent) return {};

    options.extraHeaders = std::move(block);
    if (sendsBody) options.postBytes = std::move(body);
    net::Reply& reply = performed.reply;
    options.rawHeaders = std::move(reply.rawHeaders);
    if (options.rawHeaders.size() > kRawHeaderLimit) options.rawHeaders.resize(kRawHeaderLimit);
    scanReplyHeaders(options);
    if (options.cookieText) mergeCookies(*options.cookieText, options.returnedCookies);
    if (options.returnedHeaders.empty()) options.returnedHeaders = options.rawHeaders;
    return std::move(reply.body);
}

Bytes sendHttpRequest(std::string_view address, net::Method method) {
    HttpRequestOptions options;
    options.method = method;
    return sendHttpRequest(address, options);
}

}  // namespace lumvar::net
