// Where a download link goes when the user hands it on: the desktop's handler
// for its scheme, a running aria2, or a command of the user's. Read by the
// settings (the `handoff` key) and carried out by links/handoff_dispatch.h.
#pragma once

namespace lumvar {

enum class HandoffMode { System, Aria2, Command };

}  // namespace lumvar
