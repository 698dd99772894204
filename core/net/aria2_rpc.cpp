/*
 * Builds a JSON-RPC request, posts it through a session made for that one call, and sorts the
 * outcome into an Aria2Reply kind. addUri goes through callAria2, which adds the token and passes
 * the exchange to readReply, then addUri checks the result's type itself. Callers should test the
 * kind before using the result.
 */
#include "core/net/aria2_rpc.h"

#include <utility>

#include "core/net/request_rules.h"
#include "core/net/session.h"

namespace lumvar::net {
namespace {

Aria2Reply readReply(const Reply& reply, const Aria2Endpoint& endpoint) {
    Aria2Reply out;
    if (!reply.arrived()) {
        out.kind = Aria2Reply::Kind::Unreachable;
        out.timedOut = reply.kind == ReplyKind::TimedOut;
        out.message = "aria2 not reachable at " + addressForMessage(endpoint.rpcAddress);
        if (!reply.error.empty()) out.message += " (" + reply.error + ")";
        return out;
    }
    // With exceptions off, malformed JSON gives a discarded value that is no object, so it falls
    // through both tests to NotAria2.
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
        // An error object without a text message is quoted whole, so {"code":1} reads as aria2:
        // {"code":1}.
        out.message += error.contains("message") && error["message"].is_string()
                           ? error["message"].get<std::string>()
                           : error.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // An exact match on prefix plus text, so it has to run before the hint is appended.
        if (out.message == "aria2: Unauthorized") {
            out.unauthorized = true;
            out.message += " (wrong or missing aria2-secret)";
        }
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
    // Zero refuses every redirect, so the request body, token included, goes only to the
    // configured address.
    transport.limits.maxRedirects = 0;
    return transport;
}

Aria2Reply callAria2(const Aria2Endpoint& endpoint, std::string_view method, nlohmann::json params) {
    // A lone value becomes a one-element list, "x" giving ["x"]. This comes before the token,
    // because inserting at the front needs an array.
    if (!params.is_array()) params = nlohmann::json::array({std::move(params)});
    if (!endpoint.secret.empty()) params.insert(params.begin(), "token:" + endpoint.secret);

    const nlohmann::json call = {
        {"jsonrpc", "2.0"},
        {"id", "lumvar"},
        {"method", std::string(method)},
        {"params", std::move(params)},
    };
    Request request = pageRequest(endpoint.rpcAddress, Method::Post,
                                  {{"Content-Type", "application/json"}, {"Accept", "application/json"}});
    // The downloader is not the site: none of a session's cookies go to it.
    request.useCookieStore = false;
    // Invalid UTF-8 becomes U+FFFD instead of an exception.
    request.body = call.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.transport = endpoint.transport;

    Session session(endpoint.transport);
    return readReply(session.send(request), endpoint);
}

Aria2Reply addUri(const Aria2Endpoint& endpoint, const std::vector<std::string>& uris) {
    // The list is nested because aria2 takes all mirrors as one parameter: two URIs give
    // [["u1","u2"]], and with a secret ["token:...",["u1","u2"]].
    Aria2Reply reply = callAria2(endpoint, "aria2.addUri", nlohmann::json::array({uris}));
    // Only a Result is reclassified; other kinds keep the message readReply gave them.
    if (reply.ok() && !reply.result.is_string()) {
        reply.kind = Aria2Reply::Kind::NotAria2;
        reply.message = "aria2 gave no download id";
    }
    return reply;
}

}  // namespace lumvar::net
