// lumvar-cli send: every link of a detail page handed to the configured
// target (links/handoff_dispatch.h), one report line per link.
//
// stdout gets "number, what was sent, what happened" for every link that was
// tried (cli_output.h's sendLine): the real address of a wrapper link, and
// "handed to aria2 (gid ...)", "failed: ..." and the like. A link the
// allowlist or the target refuses is told on stderr and the others still go.
// The secret is never part of any line. When two links in a row fail with
// the same message the target itself is failing (aria2 stopped, a wrong
// secret: aria2 answers those slowly on purpose), so the links after them
// are not tried.
//
// Exit status: 0 when every link that was tried was handed on; 2 when the
// target failed for any link (aria2 unreachable or refusing the secret, a
// command's failure, no program for a scheme), with the first failure and the
// count of links not handed on (refused ones aside) on stderr, or when the
// output could not be written; 1 when there was
// nothing to hand on (no links, or every link refused).
#pragma once

#include <string>
#include <vector>

#include "core/site/detail_rules.h"
#include "core/handoff/handoff_settings.h"

namespace lumvar::cli {

[[nodiscard]] int sendLinks(const std::vector<DownloadBlock>& blocks, const HandoffSettings& target);

}  // namespace lumvar::cli
