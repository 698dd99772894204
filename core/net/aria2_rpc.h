// Calls to an aria2 download manager over its JSON-RPC interface.
//
// One call is one HTTP POST of a JSON-RPC 2.0 request to the RPC address
// (through net::send, without a proxy: the manager normally listens on this
// machine). When a secret is set, "token:<secret>" goes first in the params,
// as aria2 expects. Bodies are built and read with nlohmann::json; URIs must
// be UTF-8 (convert GBK text before calling). No message this header produces
// is built from the secret, and a password inside the RPC address is masked
// (net::maskedAddress); aria2's own messages are passed on as aria2 wrote them. Callable from any thread;
// blocks for the exchange.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/net/request.h"

namespace lumvar::net {

inline constexpr std::string_view kDefaultAria2Rpc = "http://127.0.0.1:6800/jsonrpc";

// Short limits: a manager on this machine answers at once or not at all.
[[nodiscard]] Transport aria2Transport();

struct Aria2Endpoint {
    std::string rpcAddress{kDefaultAria2Rpc};
    std::string secret;  // empty: no token sent
    Transport transport = aria2Transport();
};

struct Aria2Reply {
    enum class Kind {
        Result,       // `result` holds aria2's result
        Error,        // aria2 answered with an error; `message` is its message
        Unreachable,  // nothing answered at the RPC address
        NotAria2,     // something answered, but not a JSON-RPC reply
    };
    Kind kind = Kind::Unreachable;
    nlohmann::json result;
    std::string message;        // English, for a status line; empty for Result
    bool unauthorized = false;  // Error: aria2 refused the secret (or its absence)
    // Unreachable because no answer came in time: the call may still have
    // reached aria2 (a stopped or busy aria2 acts on it once it runs again).
    bool timedOut = false;

    [[nodiscard]] bool ok() const { return kind == Kind::Result; }
};

// `method` (e.g. "aria2.tellStopped") with `params` (a JSON array; the token
// is put in front of them).
[[nodiscard]] Aria2Reply callAria2(const Aria2Endpoint& endpoint, std::string_view method,
                                   nlohmann::json params = nlohmann::json::array());

// aria2.addUri with the given URIs as the mirrors of one download; on success
// `result` is the new download's gid (a string).
[[nodiscard]] Aria2Reply addUri(const Aria2Endpoint& endpoint, const std::vector<std::string>& uris);

}  // namespace lumvar::net
