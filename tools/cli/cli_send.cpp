/*
 * Hands each download link on through the chosen mode and prints one line per attempt, with
 * refusals going to the error output instead. The counts kept along the way decide the exit status
 * once the output is closed.
 */
#include "tools/cli/cli_send.h"

#include <optional>
#include <string>

#include "links/handoff_dispatch.h"
#include "links/link_flow.h"
#include "tools/cli/cli_io.h"
#include "tools/cli/cli_output.h"

namespace lumvar::cli {
namespace {

constexpr int kExitHandedOn = 0;
constexpr int kExitNothingToSend = 1;
constexpr int kExitFailure = 2;

}  // namespace

int sendLinks(const std::vector<DownloadBlock>& blocks, const SendTarget& target) {
    const std::optional<HandoffMode> mode = handoffModeNamed(target.mode);
    // An unknown mode ends the run before any link is handed on.
    if (!mode) {
        printError("unknown handoff " + target.mode);
        return kExitFailure;
    }
    HandoffSettings settings;
    settings.mode = *mode;
    settings.aria2Rpc = target.aria2Rpc;
    settings.aria2Secret = target.aria2Secret;
    settings.command = target.command;

    StdoutWriter out;
    int links = 0;
    int handedOn = 0;
    int failed = 0;
    std::string firstFailure;
    for (const LinkRow& row : numberedLinkRows(blocks)) {
        if (row.separator || row.link.empty()) continue;
        ++links;
        const HandoffResult result = handOff(row.link, settings);
        // A refusal does not count as a failure, so a run with one link refused and the others
        // handed on still ends with 0.
        if (result.outcome == HandoffResult::Outcome::Refused) {
            printError(refusedMessage({row.number, std::string(row.link), result.detail}));
            continue;
        }
        const std::string summary = result.summary();
        out.write(sendLine(row.number, result.sent, summary));
        if (result.handedOn()) {
            ++handedOn;
        } else if (++failed == 1) {
            firstFailure = summary;
        }
    }
    const bool written = out.close();
    if (failed > 0) {
        // Cut before escaping, so the cut cannot split an escape sequence.
        printError(escapedField(firstFailure.substr(0, kQuoteLimit)) + " (" + std::to_string(failed) + " of " +
                   std::to_string(links) + " links not handed on)");
        return kExitFailure;
    }
    if (!written) return kExitFailure;
    if (links == 0) {
        printError("no download links found");
        return kExitNothingToSend;
    }
    // No attempt failed and there were links, so here each of them was refused.
    if (handedOn == 0) {
        printError("no link could be handed on");
        return kExitNothingToSend;
    }
    return kExitHandedOn;
}

}  // namespace lumvar::cli
