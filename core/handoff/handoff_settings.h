// Where a download link goes when the user hands it on, and with what: the
// desktop's handler for its scheme, a running aria2, or a command of the
// user's. Filled from the run-time settings (app/settings.h: handoffSettingsOf)
// and carried out by links/handoff_dispatch.h. A plain struct, no Qt.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumvar {

enum class HandoffMode { System, Aria2, Command };

// The modes by the names the "handoff" setting gives them.
inline constexpr std::array<std::pair<std::string_view, HandoffMode>, 3> kHandoffModeNames = {{
    {"system", HandoffMode::System},
    {"aria2", HandoffMode::Aria2},
    {"command", HandoffMode::Command},
}};

// "system", "aria2", "command" (exact, lower case) and back.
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

struct HandoffSettings {
    HandoffMode mode = HandoffMode::System;                  // "handoff"
    std::string aria2Rpc = "http://127.0.0.1:6800/jsonrpc";  // "aria2-rpc"
    std::string aria2Secret;                                 // "aria2-secret"; empty: none
    // A secret was asked for and could not be had (settings.h): nothing is
    // sent to aria2 then, rather than sending without it.
    std::string aria2SecretProblem;
    std::vector<std::string> command;  // "handoff-command", split into argv
    // The system target's programs (replaceable for tests and odd desktops).
    std::string opener = "xdg-open";
    std::string handlerQuery = "xdg-mime";
    std::chrono::milliseconds programTimeout{15'000};
};

}  // namespace lumvar
