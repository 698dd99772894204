// Where a download link goes when the user hands it on, and with what: the
// desktop's handler for its scheme, a running aria2, a command of the user's,
// or a torrent client (Transmission's RPC, qBittorrent's Web API), chosen per
// kind of link. Filled from the run-time settings (app/settings.h: handoffSettingsOf)
// and carried out by links/handoff_dispatch.h. A plain struct, no Qt.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumvar::handoff {

enum class HandoffMode { System, Aria2, Command, Transmission, Qbittorrent };

// The modes by the names the "handoff" setting gives them.
inline constexpr std::array<std::pair<std::string_view, HandoffMode>, 5> kHandoffModeNames = {{
    {"system", HandoffMode::System},
    {"aria2", HandoffMode::Aria2},
    {"command", HandoffMode::Command},
    {"transmission", HandoffMode::Transmission},
    {"qbittorrent", HandoffMode::Qbittorrent},
}};

// The kinds of link a target can be chosen for ("handoff-<kind>"): a link's
// kind is the scheme of its real address (a wrapper link goes where the
// address it carries goes), https counting as http.
inline constexpr std::array<std::string_view, 4> kRoutedLinkKinds = {"magnet", "http", "ftp", "ed2k"};

// "system", "aria2", "command", "transmission", "qbittorrent" (exact, lower
// case) and back.
[[nodiscard]] constexpr std::optional<HandoffMode> handoffModeNamed(std::string_view name) {
    for (const auto& [known, mode] : kHandoffModeNames) {
        if (name == known) return mode;
    }
    return std::nullopt;
}
[[nodiscard]] constexpr std::string_view handoffModeName(HandoffMode mode) {
    for (const auto& [known, each] : kHandoffModeNames) {
        if (each == mode) return known;
    }
    return {};
}

struct HandoffRoute {
    std::string kind;  // one of kRoutedLinkKinds
    HandoffMode mode = HandoffMode::System;
    friend bool operator==(const HandoffRoute&, const HandoffRoute&) = default;
};

struct HandoffSettings {
    HandoffMode mode = HandoffMode::System;                  // "handoff": every kind not routed
    std::vector<HandoffRoute> routes;                        // "handoff-magnet", ...
    std::string aria2Rpc = "http://127.0.0.1:6800/jsonrpc";  // "aria2-rpc"
    std::string aria2Secret;                                 // "aria2-secret"; empty: none
    // A secret was asked for and could not be had (settings.h): nothing is
    // sent to aria2 then, rather than sending without it.
    std::string aria2SecretProblem;
    std::vector<std::string> command;  // "handoff-command", split into argv
    std::string transmissionRpc = "http://127.0.0.1:9091/transmission/rpc";  // "transmission-rpc"
    std::string transmissionUser;                          // "transmission-user"; empty: no login
    std::string transmissionPassword;                      // "transmission-password"
    std::string qbittorrentUrl = "http://127.0.0.1:8080";  // "qbittorrent-url": the Web UI
    std::string qbittorrentUser;                           // "qbittorrent-user"; empty: no login
    std::string qbittorrentPassword;                       // "qbittorrent-password"
    // The system target's programs (replaceable for tests and odd desktops).
    std::string opener = "xdg-open";
    std::string handlerQuery = "xdg-mime";
    std::chrono::milliseconds programTimeout{15'000};
};

}  // namespace lumvar::handoff
