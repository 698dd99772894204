// lumvar-cli send: the links of a detail page (all, or those --pick names)
// handed to the configured target (core/handoff/handoff_dispatch.h), one
// report line per link.
//
// stdout gets "number, what was sent, what happened" for every link that was
// tried (cli_output.h's sendLine): the real address of a wrapper link, and
// "handed to aria2 (gid ...)", "failed: ..." and the like. A link the check
// before hand-off refuses is told on stderr and the others still go. The
// secret is never part of any line. When the target itself fails for two
// links in a row (aria2 unreachable or refusing the secret, which it answers
// slowly on purpose; a command that cannot start) every further link would
// fail alike, so the links after them are not tried; a failure that belongs to
// one link (no handler for its scheme, a command's exit status, aria2
// refusing that URI) never stops the others.
//
// Exit status: 0 every link (picked) was handed on; 1 the page has no
// download links; 2 the target failed for a link, with the first failure and
// the count of links not handed on on stderr, or the output could not be
// written, or --pick named a number that is no link, or the aria2 secret asked
// for could not be had (nothing is sent then); 3 links were refused (some or
// all) and every other one was handed on, with the count on stderr.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/site/detail_rules.h"
#include "core/handoff/handoff_settings.h"

namespace lumvar::cli {

inline constexpr int kExitRefused = 3;

// `pick`: ranges of link numbers (cli_args.h); empty: every link.
[[nodiscard]] int sendLinks(const std::vector<site::DownloadBlock>& blocks,
                            const handoff::HandoffSettings& target,
                            const std::vector<std::pair<int, int>>& pick = {});

}  // namespace lumvar::cli
