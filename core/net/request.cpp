#include "core/net/request.h"

#include "core/net/curl_transfer.h"
#include "core/net/exchange.h"
#include "core/text/ascii.h"
#include "core/text/text_ops.h"

namespace lumvar::net {
namespace detail {
namespace {

Reply replyOf(TransferOutcome outcome) {
    Reply reply;
    reply.rawHeaders = std::move(outcome.rawHeaders);
    reply.error = std::move(outcome.reason);
    if (outcome.finalHeaders) {
        const HeaderScan scan = scanHeaderBlock(reply.rawHeaders);
        reply.status = statusOf(reply.rawHeaders);
        reply.location = scan.location.value_or("");
        reply.cookies = scan.cookies;
        reply.body = std::move(outcome.body);
        reply.bodyComplete = outcome.end == TransferEnd::Complete;
    }
    if (outcome.end == TransferEnd::TimedOut) {
        reply.kind = ReplyKind::TimedOut;
    } else if (!outcome.finalHeaders) {
        reply.kind = ReplyKind::NoReply;
    } else if (reply.status >= 400) {
        reply.kind = ReplyKind::HttpError;
        if (reply.error.empty()) reply.error = "HTTP error " + std::to_string(reply.status);
    } else {
        reply.kind = ReplyKind::Page;
    }
    return reply;
}

}  // namespace

Reply invalidAddress(std::string_view address, std::string_view why) {
    Reply reply;
    reply.kind = ReplyKind::InvalidAddress;
    reply.error = concatText("invalid address (", why, "): ", addressForMessage(address));
    return reply;
}

Performed perform(const Exchange& exchange) {
    if (const std::optional<std::string> problem = addressProblem(exchange.parts)) {
        return {invalidAddress(exchange.address, *problem), false};
    }
    TransferRequest request;
    request.proxy = exchange.transport->proxy;
    if (request.proxy.mode == ProxySetting::Mode::Explicit) {
        std::optional<std::string> proxy = proxyUrl(request.proxy.address);
        if (!proxy) {
            Reply reply;
            reply.kind = ReplyKind::InvalidAddress;
            reply.error = concatText("invalid proxy: ", addressForMessage(request.proxy.address));
            return {std::move(reply), false};
        }
        request.proxy.address = std::move(*proxy);
    }
    request.url = transferUrl(exchange.parts);
    request.verb = exchange.shape.verb;
    request.http10 = exchange.shape.http10;
    request.headerLines = headerLinesOf(exchange.headerBlock);
    request.body = exchange.body;
    request.agent = exchange.agent;
    request.useCookieStore = exchange.shape.useCookieStore;
    request.followRedirects = exchange.shape.followRedirects;
    request.redirectProtocols = exchange.shape.redirectProtocols;
    request.limits = exchange.transport->limits;

    TransferOutcome outcome = runTransfer(request);
    const bool sent = outcome.end != TransferEnd::NotResolved;
    return {replyOf(std::move(outcome)), sent};
}

}  // namespace detail

Transport smallFileTransport() {
    Transport transport;
    transport.limits.deadline = std::chrono::seconds(30);
    transport.limits.maxBodyBytes = 8 * 1024;
    return transport;
}

Reply send(const Request& request) {
    const AddressParts parts = splitAddress(request.address);
    WireShape shape = routineShape(request.method, parts.secure, false, !request.followRedirects);
    shape.useCookieStore = request.useCookieStore;
    std::string block = request.headers;
    completeHeaderBlock(block, request.address, std::nullopt);
    const std::string agent = userAgentFor(request.headers);
    std::optional<std::string_view> body = request.body;
    if (!body && request.method == Method::Post) body = std::string_view();
    return detail::perform({request.address, parts, shape, block, body, agent, &request.transport})
        .reply;
}

Reply requestPage(std::string_view address, Method method, const Transport& transport) {
    Request request;
    request.address = std::string(address);
    request.method = method;
    request.transport = transport;
    return send(request);
}

Reply fetchFile(std::string_view address, const Transport& transport) {
    const std::string_view target = address.substr(0, address.find('#'));
    if (!ascii::startsWithFolded(target, "http://") && !ascii::startsWithFolded(target, "https://")) {
        return detail::invalidAddress(address, "not an http or https address");
    }
    const AddressParts parts = splitAddress(target);
    return detail::perform({address, parts, fetchShape(parts.secure), kFetchHeaders, std::nullopt,
                            kFetchAgent, &transport})
        .reply;
}

}  // namespace lumvar::net
