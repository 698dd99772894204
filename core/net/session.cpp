/*
 * Turns a request into one transfer, or into a refusal when its address or proxy does not hold up.
 * requestPage and fetchFile only build a Request and pass it to send, which checks it and runs the
 * transfer with the session's one cookie jar. A refusal comes back as an InvalidAddress reply with
 * no transfer started.
 */
#include "core/net/session.h"

#include <optional>
#include <utility>

#include "core/net/curl_transfer.h"
#include "core/net/request_rules.h"
#include "core/net/url_parts.h"
#include "core/text/text_ops.h"

namespace lumvar::net {
namespace {

Reply refused(std::string error) {
    Reply reply;
    reply.kind = ReplyKind::InvalidAddress;
    reply.error = std::move(error);
    return reply;
}

}  // namespace

Session::Session(Transport pages, Transport files)
    : m_pages(std::move(pages)), m_files(std::move(files)), m_jar(detail::makeCookieJar()) {}

Session::~Session() = default;

Reply Session::send(const Request& request) {
    const AddressParts parts = splitAddress(request.address);
    if (const std::optional<std::string> problem = addressProblem(parts)) {
        return refused(
            text::concatText("invalid address (", *problem, "): ", addressForMessage(request.address)));
    }
    // A copy, because the proxy address below is rewritten while the request and m_pages must stay
    // as they are.
    Transport transport = request.transport.value_or(m_pages);
    if (transport.proxy.mode == ProxySetting::Mode::Explicit) {
        std::optional<std::string> proxy = proxyUrl(transport.proxy.address);
        if (!proxy)
            return refused(text::concatText("invalid proxy: ", addressForMessage(transport.proxy.address)));
        transport.proxy.address = std::move(*proxy);
    }
    return detail::runTransfer(request, transferUrl(parts), transport, m_jar.get());
}

Reply Session::requestPage(std::string_view address, Method method) {
    return send(pageRequest(std::string(address), method));
}

Reply Session::fetchFile(std::string_view address) {
    const std::string scheme = text::lowerText(address.substr(0, address.find('#')).substr(0, 8));
    if (!scheme.starts_with("http://") && scheme != "https://") {
        return refused(
            text::concatText("invalid address (not an http or https address): ", addressForMessage(address)));
    }
    Request request = fileRequest(address);
    request.transport = m_files;
    return send(request);
}

}  // namespace lumvar::net
