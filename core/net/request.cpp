#include "core/net/request.h"

#include "core/net/request_rules.h"
#include "core/text/text_ops.h"

namespace lumvar::net {

Transport smallFileTransport() {
    Transport transport;
    transport.limits.deadline = std::chrono::seconds(30);
    transport.limits.maxBodyBytes = 8 * 1024;
    return transport;
}

std::string_view failureName(Failure failure) {
    switch (failure) {
        case Failure::None: return "";
        case Failure::Refused: return "refused";
        case Failure::HostNotFound: return "host not found";
        case Failure::TimedOut: return "timed out";
        case Failure::Tls: return "TLS";
        case Failure::Proxy: return "proxy";
        case Failure::BrokeOff: return "broke off";
        case Failure::Redirects: return "redirects";
        case Failure::Other: return "other";
    }
    return "other";
}

Request pageRequest(std::string address, Method method, Headers extra) {
    Request request;
    request.agent = routineAgentFor(extra);
    completeHeaders(extra, address);
    request.headers = std::move(extra);
    request.address = std::move(address);
    request.method = method;
    if (method == Method::Post) request.body.emplace();
    return request;
}

Request fileRequest(std::string_view address) {
    Request request;
    request.address = std::string(address.substr(0, address.find('#')));
    request.headers = headerListOf(kFetchHeaders);
    request.agent = kFetchAgent;
    request.http10 = true;
    request.redirectToHttps = false;
    return request;
}

}  // namespace lumvar::net
