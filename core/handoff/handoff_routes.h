// Which target a link goes to: the "handoff-<kind>" route for its kind, else
// the "handoff" target. A link's kind is the scheme of its real address
// (handoff/real_address.h), https counting as http, so a thunder:// link that
// carries a magnet goes where magnets go; a wrapper that does not decode, and
// a scheme no route names, go to the "handoff" target. Pure.
#pragma once

#include <string_view>

#include "core/handoff/handoff_settings.h"

namespace lumvar::handoff {

// "magnet", "http", "ftp", "ed2k" (see kRoutedLinkKinds), or "" for a link of
// no routed kind.
[[nodiscard]] std::string_view linkKindOf(std::string_view link);

[[nodiscard]] HandoffMode handoffTargetFor(std::string_view link, const HandoffSettings& settings);

// Why `mode` cannot take links of `kind` (aria2 and the torrent clients do not
// fetch ed2k:// links); empty when it can.
[[nodiscard]] std::string_view routeProblem(std::string_view kind, HandoffMode mode);

}  // namespace lumvar::handoff
