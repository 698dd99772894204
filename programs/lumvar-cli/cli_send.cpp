#include "programs/lumvar-cli/cli_send.h"

#include <optional>
#include <string>
#include <vector>

#include "core/handoff/handoff_dispatch.h"
#include "core/site/link_flow.h"
#include "programs/lumvar-cli/cli_io.h"
#include "programs/lumvar-cli/cli_output.h"

namespace lumvar::cli {
namespace {

constexpr int kExitHandedOn = 0;
constexpr int kExitNothingToSend = 1;
constexpr int kExitFailure = 2;

}  // namespace

int sendLinks(const std::vector<DownloadBlock>& blocks, const HandoffSettings& settings) {

    std::vector<LinkRow> rows = numberedLinkRows(blocks);
    std::erase_if(rows, [](const LinkRow& row) { return row.separator || row.link.empty(); });
    const int links = static_cast<int>(rows.size());

    StdoutWriter out;
    int handedOn = 0;
    int failed = 0;
    int notTried = 0;
    std::string firstFailure;
    std::string lastFailure;  // of the link before, when it failed
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LinkRow& row = rows[i];
        const HandoffResult result = handOff(row.link, settings);
        if (result.outcome == HandoffResult::Outcome::Refused) {
            printError(refusedMessage({row.number, std::string(row.link), result.detail}));
            continue;
        }
        const std::string summary = result.summary();
        out.write(sendLine(row.number, result.sent, summary));
        if (result.handedOn()) {
            ++handedOn;
            lastFailure.clear();
            continue;
        }
        const std::string failure = result.outcome == HandoffResult::Outcome::Failed ? result.detail : summary;
        if (++failed == 1) firstFailure = failure;
        // Two links in a row failing alike: the target itself fails (aria2
        // gone, or refusing the secret, which it answers slowly on purpose),
        // and every further link would fail the same way.
        if (failure == lastFailure) {
            notTried = links - static_cast<int>(i) - 1;
            break;
        }
        lastFailure = failure;
    }
    const bool written = out.close();
    if (failed > 0) {
        printError(std::to_string(failed + notTried) + " of " + std::to_string(links) +
                   " links not handed on: " + escapedField(firstFailure.substr(0, kQuoteLimit)));
        if (notTried > 0) {
            printError("stopped after two links in a row failed alike; " + std::to_string(notTried) +
                       " links not tried");
        }
        return kExitFailure;
    }
    if (!written) return kExitFailure;
    if (links == 0) {
        printError("no download links found");
        return kExitNothingToSend;
    }
    if (handedOn == 0) {
        printError("no link could be handed on");
        return kExitNothingToSend;
    }
    return kExitHandedOn;
}

}  // namespace lumvar::cli
