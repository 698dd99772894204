/*
 * Chooses a target by the scheme of a link's real address: handoffTargetFor gets the kind from
 * linkKindOf and looks for a route, while routeProblem judges a kind and mode already chosen.
 */
#include "core/handoff/handoff_routes.h"

#include "core/handoff/link_handoff.h"
#include "core/handoff/real_address.h"

namespace lumvar::handoff {

std::string_view linkKindOf(std::string_view link) {
    const RealAddress real = realAddressOf(link);
    const std::string_view scheme = downloadSchemeOf(real.address);
    if (scheme == "https") return "http";
    // Returns the static array's text, not `scheme`, so the view stays valid once the local `real`
    // is gone.
    for (const std::string_view kind : kRoutedLinkKinds) {
        if (scheme == kind) return kind;
    }
    return {};
}

HandoffMode handoffTargetFor(std::string_view link, const HandoffSettings& settings) {
    // Without routes the link need not be decoded.
    if (settings.routes.empty()) return settings.mode;
    const std::string_view kind = linkKindOf(link);
    for (const HandoffRoute& route : settings.routes) {
        // The first of two routes for one kind wins; an empty kind must not match a route left
        // without one.
        if (!kind.empty() && route.kind == kind) return route.mode;
    }
    return settings.mode;
}

std::string_view routeProblem(std::string_view kind, HandoffMode mode) {
    if (kind != "ed2k") return {};
    switch (mode) {
        case HandoffMode::Aria2: return "aria2 does not handle ed2k:// links";
        case HandoffMode::Transmission: return "transmission does not handle ed2k:// links";
        case HandoffMode::Qbittorrent: return "qbittorrent does not handle ed2k:// links";
        case HandoffMode::System:
        case HandoffMode::Command: return {};
    }
    return {};
}

}  // namespace lumvar::handoff
