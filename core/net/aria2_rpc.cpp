#include "core/net/aria2_rpc.h"

#include <utility>

#include "core/net/request_rules.h"

namespace lumvar::net {
namespace {

// aria2 echoes parts of a request in some messages; the secret must never
// reach a status line or a log.
std::string withoutSecret(std::string text, const std::string& secret) {
    if (secret.empty()) return text;
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
        text.replace(at, secret.size(), "***");
        at += 3;
    }
    return text;
}

Aria2Reply readReply(const Reply& reply, const Aria2Endpoint& endpoint) {
    Aria2Reply out;
    if (!reply.arrived()) {
        out.kind = Aria2Reply::Kind::Unreachable;
        out.timedOut = reply.kind == ReplyKind::TimedOut;
        out.message = "aria2 not reachable at " + addressForMessage(endpoint.rpcAddress);
        if (!reply.error.empty()) out.message += " (" + reply.error + ")";
        return out;
    }
    const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
    if (body.is_object() && body.contains("result")) {
        out.kind = Aria2Reply::Kind::Result;
        out.result = body["result"];
        return out;
    }
    if (body.is_object() && body.contains("error") && body["error"].is_object()) {
        const nlohmann::json& error = body["error"];
        out.kind = Aria2Reply::Kind::Error;
        out.message = "aria2: ";
        out.message += error.contains("message") && error["message"].is_string()
                           ? error["message"].get<std::string>()
                           : error.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (out.message == "aria2: Unauthorized") out.message += " (wrong or missing aria2-secret)";
        return out;
    }
    out.kind = Aria2Reply::Kind::NotAria2;
    out.message = "no aria2 JSON-RPC reply at " + addressForMessage(endpoint.rpcAddress) + " (HTTP " +
                  std::to_string(reply.status) + ")";
    return out;
}

}  // namespace

Transport aria2Transport() {
    Transport transport;
    transport.proxy.mode = ProxySetting::Mode::Direct;
    transport.limits.connectTimeout = std::chrono::milliseconds(5'000);
    transport.limits.deadline = std::chrono::milliseconds(20'000);
    transport.limits.maxBodyBytes = std::size_t{16} * 1024 * 1024;
    transport.limits.maxRedirects = 0;
    return transport;
}

Aria2Reply callAria2(const Aria2Endpoint& endpoint, std::string_view method, nlohmann::json params) {
    if (!params.is_array()) params = nlohmann::json::array({std::move(params)});
    if (!endpoint.secret.empty()) params.insert(params.begin(), "token:" + endpoint.secret);

    const nlohmann::json call = {
        {"jsonrpc", "2.0"},
        {"id", "lumvar"},
        {"method", std::string(method)},
        {"params", std::move(params)},
    };
    Request request;
    request.address = endpoint.rpcAddress;
    request.method = Method::Post;
    request.headers = "Content-Type: application/json\r\nAccept: application/json";
    // Invalid UTF-8 becomes U+FFFD instead of an exception.
    request.body = call.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.transport = endpoint.transport;

    Aria2Reply reply = readReply(send(request), endpoint);
    reply.message = withoutSecret(std::move(reply.message), endpoint.secret);
    return reply;
}

Aria2Reply addUri(const Aria2Endpoint& endpoint, const std::vector<std::string>& uris) {
    Aria2Reply reply = callAria2(endpoint, "aria2.addUri", nlohmann::json::array({uris}));
    if (reply.ok() && !reply.result.is_string()) {
        reply.kind = Aria2Reply::Kind::NotAria2;
        reply.message = "aria2 gave no download id";
    }
    return reply;
}

}  // namespace lumvar::net
