// The one check every hand-off target, and the downloader's list, runs before
// anything leaves the program.
//
// A link may leave when it passes the allowlist (link_handoff.h); when it is a
// wrapper (thunder://, flashget://, qqdl://), when it decodes and its real
// address passes the allowlist too, whatever the target: a desktop handler of
// the wrapper scheme decodes it as well. Neither the link nor its real address
// may point at a downloader's own control address (the aria2 RPC, Transmission
// RPC and qBittorrent Web UI addresses of the settings): a page could
// otherwise send a downloader a GET that changes its options. Both go out with their scheme in lower case
// ("HTTP://" is "http://"; some handlers and downloaders take only that). Pure; no I/O, no name lookup.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/handoff/handoff_settings.h"
#include "core/handoff/real_address.h"

namespace lumvar::handoff {

struct CheckedLink {
    std::string link;     // as it may leave: the scheme in lower case
    RealAddress real;     // Decoded: the real address (scheme in lower case)
    std::string refusal;  // why it may not leave; empty when it may
    [[nodiscard]] bool passed() const { return refusal.empty(); }
};

[[nodiscard]] CheckedLink checkLinkToHandOff(std::string_view link, const HandoffSettings& settings);

// The control addresses of the downloaders the settings name, which no link
// may point at.
[[nodiscard]] std::vector<std::string> protectedAddresses(const HandoffSettings& settings);

// True when `link` reaches the host and port of `endpoint` (an http(s)
// address): host names compared without case and trailing dot; every form of
// this machine (localhost, *.localhost, 127.0.0.0/8 in any form inet_aton
// reads, such as 127.1 or 0x7f000001, 0.0.0.0, [::1], [::], [::ffff:127.0.0.1])
// counts as one host; the port given, or the scheme's (http 80, https 443,
// ftp 21). A '\' ends the host too, as browsers read it.
[[nodiscard]] bool pointsAt(std::string_view link, std::string_view endpoint);

// `link` with its scheme (the text before "://" or ":") in lower case.
[[nodiscard]] std::string withLowerScheme(std::string_view link);

}  // namespace lumvar::handoff
