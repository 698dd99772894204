// The hand-off's part of the run-time settings (app/settings.h), in the form
// the dispatcher takes (links/handoff_dispatch.h). Pure; no Qt.
#pragma once

#include "app/settings.h"
#include "links/handoff_dispatch.h"

namespace lumvar {

// "handoff", "aria2-rpc", "aria2-secret" and "handoff-command"; the system
// target's programs and timeout keep their defaults.
[[nodiscard]] HandoffSettings handoffSettingsOf(const Settings& settings);

}  // namespace lumvar
