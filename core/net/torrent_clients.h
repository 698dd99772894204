// Adding downloads to a torrent client over its web interface: Transmission's
// RPC and qBittorrent's Web API (v2). Both normally listen on this machine,
// so calls go without a proxy, with short limits and no redirects (the
// aria2 transport, net/aria2_rpc.h).
//
// Transmission: one JSON POST to the RPC address. The daemon answers a call
// without its current session id with 409 and the id in
// X-Transmission-Session-Id; the call is then made once more with it. A user
// and password, when set, go as HTTP Basic authentication.
//
// qBittorrent: with a user set, POST auth/login (form fields username and
// password) first; the SID cookie of its reply goes with the next call.
// Without a user no login is made (the Web UI's "bypass authentication for
// clients on localhost"). torrents/add takes the links in its form field
// `urls`, one per line.
//
// Links must be UTF-8. No message ever holds a password, nor a user and
// password written into an address. Callable from any thread; blocks for
// the exchanges.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/net/request.h"

namespace lumvar::net {

inline constexpr std::string_view kDefaultTransmissionRpc = "http://127.0.0.1:9091/transmission/rpc";
inline constexpr std::string_view kDefaultQbittorrentUrl = "http://127.0.0.1:8080";

struct TorrentClientEndpoint {
    std::string address;  // Transmission: the RPC address; qBittorrent: the Web UI's root
    std::string user;     // empty: no authentication
    std::string password;
    Transport transport;  // aria2Transport() unless a test says otherwise
};
[[nodiscard]] TorrentClientEndpoint transmissionEndpoint();
[[nodiscard]] TorrentClientEndpoint qbittorrentEndpoint();

struct TorrentReply {
    enum class Kind {
        Done,          // the client took it; for Transmission `result` holds the arguments
        Refused,       // the client answered no (bad link, duplicate refused, ...)
        Unauthorized,  // wrong or missing user or password
        Unreachable,   // nothing answered
        NotClient,     // something answered, but not this client
    };
    Kind kind = Kind::Unreachable;
    nlohmann::json result;
    std::string message;  // English, for a status line; empty for Done
    [[nodiscard]] bool ok() const { return kind == Kind::Done; }
};

// Transmission's `method` with `arguments` (a JSON object).
[[nodiscard]] TorrentReply callTransmission(const TorrentClientEndpoint& endpoint, std::string_view method,
                                            nlohmann::json arguments = nlohmann::json::object());

// torrent-add with `link` (a magnet, or the address of a .torrent file) as
// its filename. Done also when the torrent was there already; `message` then
// is "already added". `result` holds the torrent's hashString and name.
[[nodiscard]] TorrentReply transmissionAdd(const TorrentClientEndpoint& endpoint, std::string_view link);

// qBittorrent: logs in when a user is set, then POSTs `form` (urlencoded
// fields) to api/v2/<path>. Done for a 200 reply whose body is not "Fails.";
// `result` holds the body as a string.
[[nodiscard]] TorrentReply callQbittorrent(const TorrentClientEndpoint& endpoint, std::string_view path,
                                           std::string_view form = {});

// torrents/add with `links` as its urls.
[[nodiscard]] TorrentReply qbittorrentAdd(const TorrentClientEndpoint& endpoint,
                                          const std::vector<std::string>& links);

// `text` as an application/x-www-form-urlencoded value.
[[nodiscard]] std::string formEncoded(std::string_view text);

}  // namespace lumvar::net
