// Kept apart from cli_send.cpp: the settings and the dispatcher each declare
// the hand-off mode, so one file cannot see both; the mode crosses by name.
#include "app/settings.h"
#include "tools/cli/cli_send.h"

namespace lumvar::cli {

SendTarget sendTargetOf(const Settings& settings) {
    SendTarget target;
    switch (settings.handoff) {
    case HandoffMode::System: target.mode = "system"; break;
    case HandoffMode::Aria2: target.mode = "aria2"; break;
    case HandoffMode::Command: target.mode = "command"; break;
    }
    target.aria2Rpc = settings.aria2Rpc;
    target.aria2Secret = settings.aria2Secret;
    target.command = settings.handoffCommand;
    return target;
}

}  // namespace lumvar::cli
