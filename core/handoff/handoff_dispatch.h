// Handing one scraped link to whatever downloads it, and saying what happened.
//
// Five targets, chosen per link by the "handoff" setting and its per-kind
// routes (handoff/handoff_routes.h):
//   System   the desktop's handler for the link's scheme: `xdg-mime query
//            default x-scheme-handler/<scheme>` says whether there is one, then
//            `xdg-open <link>` runs and its exit status is read. A wrapper link
//            (thunder://, flashget://, qqdl://) whose scheme has no handler is
//            opened by its real address instead, when that has a handler.
//   Aria2    aria2.addUri at `aria2Rpc` (net/aria2_rpc.h), always with the real
//            address of a wrapper link; ed2k:// is refused (aria2 cannot
//            fetch it).
//   Transmission, Qbittorrent
//            torrent-add at `transmissionRpc`, torrents/add at
//            `qbittorrentUrl` (net/torrent_clients.h), with the real address
//            of a wrapper link; ed2k:// is refused, and so is a link the
//            client turns down (Refused: the client itself works).
//   Command  the argv template `command`, with every "%u" inside an argument
//            replaced by the link (the real address of a wrapper link); when
//            no argument holds "%u" the link is added as the last argument.
// Before anything leaves, in every mode, the link and the real address of a
// wrapper link pass the one check of handoff_check.h: the allowlist, a wrapper
// that decodes, no downloader's control address; the scheme goes in lower case. Programs run without a shell,
// the link as one argument (links/program_run.h), their exit status read; a program still running after
// `programTimeout` counts as handed on (a handler that stays in the
// foreground). Texts inside the program are GBK; what leaves it (arguments,
// the JSON body) is UTF-8.
//
// Blocks for up to a few seconds (programs, the RPC call): call it from a
// worker thread, never from the GUI thread. Pure of Qt; no shared state.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/handoff/handoff_settings.h"
#include "core/handoff/real_address.h"

namespace lumvar::handoff {

struct HandoffResult {
    enum class Outcome {
        HandedOn,   // the target took it
        NoHandler,  // system: nothing handles the scheme (nor the real address's)
        Refused,    // not sent: the allowlist or the target refuses it
        Failed,     // sent, or tried, and the target failed
    };
    Outcome outcome = Outcome::Failed;
    HandoffMode mode = HandoffMode::System;  // the target the link's kind was routed to
    std::string sent;                        // GBK: what was (or would have been) handed on
    RealAddress real;                        // the link's real address, for "copy" offers
    // HandedOn: aria2's gid, Transmission's info-hash (", already added" when
    // it had the torrent), or "" (or "still running" for a program that has
    // not ended yet). NoHandler: the scheme(s) without a handler. Refused: the
    // reason. Failed: the message (never the secret).
    std::string detail;
    // Failed: the target itself failed (unreachable, refusing the secret, a
    // program that cannot start), so every further link would fail alike;
    // false for a failure that belongs to this link.
    bool targetFailed = false;
    // Failed without an answer in time (aria2's call timed out): the target
    // may still have taken the link, so a retry could add it twice.
    bool unanswered = false;

    [[nodiscard]] bool handedOn() const { return outcome == Outcome::HandedOn; }
    // One English line for a status line or stderr, e.g. "sent to aria2 (gid
    // 2089b05ecca3d829)", "refused: not a download scheme".
    [[nodiscard]] std::string summary() const;
};

[[nodiscard]] HandoffResult handOff(std::string_view link, const HandoffSettings& settings);

// The warning for links handed to an aria2 without a secret (anything on
// the machine, a web page's request included, may then control it); empty
// for any other mode or with a secret. Callers show it once.
[[nodiscard]] std::string_view missingSecretWarning(const HandoffSettings& settings);

}  // namespace lumvar::handoff
