/*
 * Hands the links of a detail page to the configured target one after another and turns the
 * outcomes into report lines, totals and an exit status. Checks that concern the whole run, namely
 * no links, a bad pick or a missing aria2 secret, come before the first hand-off, so such a run
 * ends with nothing sent. After that each link is counted as handed on, refused or failed, and the
 * loop ends early only when the target itself keeps failing.
 */
#include "programs/lumvar-cli/cli_send.h"

#include <algorithm>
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

// The picked links, or the number that names none.
struct Picked {
    // Empty when `error` is set, so the error has to be looked at first.
    std::vector<site::LinkRow> rows;
    std::string error;
};

Picked pickedRows(std::vector<site::LinkRow> rows, const std::vector<std::pair<int, int>>& pick) {
    Picked picked;
    if (pick.empty()) {
        picked.rows = std::move(rows);
        return picked;
    }
    // Each range is checked before a link is taken, so one bad range stops the whole pick. A range
    // need not be full: with links 1, 2 and 4, "3 to 4" picks link 4, while 3 alone is an error.
    for (const auto& [first, last] : pick) {
        // Copied for the lambda: clang 14 (the fuzz build's) cannot capture a structured binding.
        const auto low = first;
        const auto high = last;
        const bool any = std::any_of(rows.begin(), rows.end(), [&](const site::LinkRow& row) {
            return row.number >= low && row.number <= high;
        });
        if (!any) {
            picked.error = first == last ? "--pick: no link numbered " + std::to_string(first)
                                         : "--pick: no link numbered " + std::to_string(first) + " to " +
                                               std::to_string(last);
            picked.error += " (lumvar-cli links ADDRESS shows the numbers)";
            return picked;
        }
    }
    // In page order, each link once.
    for (site::LinkRow& row : rows) {
        // Going through the rows and not the ranges means that overlapping ranges such as 1-3 and
        // 2-4 do not send a link twice.
        const bool wanted = std::any_of(pick.begin(), pick.end(), [&](const std::pair<int, int>& range) {
            return row.number >= range.first && row.number <= range.second;
        });
        if (wanted) picked.rows.push_back(row);
    }
    return picked;
}

}  // namespace

int sendLinks(const std::vector<site::DownloadBlock>& blocks, const handoff::HandoffSettings& settings,
              const std::vector<std::pair<int, int>>& pick) {
    std::vector<site::LinkRow> all = site::numberedLinkRows(blocks);
    // The numbers were given before this filter and are kept, so --pick and the report lines use
    // the same ones as the `links` listing.
    std::erase_if(all, [](const site::LinkRow& row) { return row.separator || row.link.empty(); });
    if (all.empty()) {
        printError("no download links found");
        return kExitNothingToSend;
    }
    Picked picked = pickedRows(std::move(all), pick);
    if (!picked.error.empty()) {
        printError(picked.error);
        return kExitFailure;
    }
    if (settings.mode == handoff::HandoffMode::Aria2 && !settings.aria2SecretProblem.empty()) {
        printError("nothing sent: the aria2 secret asked for could not be had (" +
                   settings.aria2SecretProblem + ")");
        return kExitFailure;
    }
    // Only a warning: the run goes on.
    if (const std::string_view warning = handoff::missingSecretWarning(settings); !warning.empty())
        printError(warning);
    const std::vector<site::LinkRow>& rows = picked.rows;
    const int links = static_cast<int>(rows.size());

    StdoutWriter out;
    int handedOn = 0;
    int failed = 0;
    int refused = 0;
    int notTried = 0;
    std::string firstFailure;
    bool targetFailedBefore = false;  // for the link before
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const site::LinkRow& row = rows[i];
        const handoff::HandoffResult result = handoff::handOff(row.link, settings);
        if (result.outcome == handoff::HandoffResult::Outcome::Refused) {
            ++refused;
            printError(refusedMessage({row.number, std::string(row.link), result.detail}));
            // Leaves targetFailedBefore alone, as a refusal says nothing about the target: two
            // target failures with a refused link between them still count as consecutive.
            continue;
        }
        const std::string summary = result.summary();
        out.write(sendLine(row.number, result.sent, summary));
        if (result.handedOn()) {
            ++handedOn;
            targetFailedBefore = false;
            continue;
        }
        if (++failed == 1)
            firstFailure =
                result.outcome == handoff::HandoffResult::Outcome::Failed ? result.detail : summary;
        if (result.targetFailed && targetFailedBefore) {
            // With five links and target failures at indexes 1 and 2, this is 5 - 2 - 1 = 2 not
            // tried, and the total below reads "4 of 5".
            notTried = links - static_cast<int>(i) - 1;
            break;
        }
        // A failure that belongs to the link alone clears the flag, as a success does.
        targetFailedBefore = result.targetFailed;
    }
    // The results of the single writes are not looked at, so hand-offs continue when stdout fails;
    // that failure counts here.
    const bool written = out.close();
    if (refused > 0) {
        printError(std::to_string(refused) + " of " + std::to_string(links) +
                   " links refused, not handed on");
    }
    if (failed > 0) {
        // Escaping keeps the message on one line even if the failure text has line breaks.
        printError(std::to_string(failed + notTried) + " of " + std::to_string(links) +
                   " links not handed on: " + escapedField(firstFailure.substr(0, kQuoteLimit)));
        if (notTried > 0) {
            printError("stopped after the target failed for two links in a row; " + std::to_string(notTried) +
                       " links not tried");
        }
        return kExitFailure;
    }
    // The order sets which status wins: a failed link, then lost output, then refusals.
    if (!written) return kExitFailure;
    if (refused > 0) return kExitRefused;
    return handedOn > 0 ? kExitHandedOn : kExitNothingToSend;
}

}  // namespace lumvar::cli
