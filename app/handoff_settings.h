// Where a download link goes when the user hands it on, and with what: the
// desktop's handler for its scheme, a running aria2, or a command of the
// user's. Filled from the run-time settings (app/settings.h: handoffSettingsOf)
// and carried out by links/handoff_dispatch.h. A plain struct, no Qt.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace lumvar {

enum class HandoffMode { System, Aria2, Command };

struct HandoffSettings {
    HandoffMode mode = HandoffMode::System;                  // "handoff"
    std::string aria2Rpc = "http://127.0.0.1:6800/jsonrpc";  // "aria2-rpc"
    std::string aria2Secret;                                 // "aria2-secret"; empty: none
    std::vector<std::string> command;  // "handoff-command", split into argv
    // The system target's programs (replaceable for tests and odd desktops).
    std::string opener = "xdg-open";
    std::string handlerQuery = "xdg-mime";
    std::chrono::milliseconds programTimeout{15'000};
};

}  // namespace lumvar
