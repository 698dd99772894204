/*
 * Takes one link through check, target and result. handOff picks the mode from the routes, runs
 * checkLinkToHandOff, then moves a HandoffResult through one of the handTo functions, which sets
 * what was sent and closes with finish. The two targets that run programs share fromProgram, which
 * turns a run into an outcome; the others translate the reply of an RPC or web call. Link text
 * stays GBK in the result, and a UTF-8 copy goes to the program or client. No state is kept
 * between calls.
 */
#include "core/handoff/handoff_dispatch.h"

#include <utility>

#include "core/handoff/handoff_routes.h"
#include "core/handoff/handoff_check.h"
#include "core/handoff/link_handoff.h"
#include "core/handoff/program_run.h"
#include "core/net/aria2_rpc.h"
#include "core/net/torrent_clients.h"
#include "core/text/ascii.h"
#include "core/text/codepage.h"

namespace lumvar::handoff {
namespace {

using Outcome = HandoffResult::Outcome;

// Takes the result by value and hands it back, so flags such as targetFailed must be set before
// the call: the caller's copy has been moved from afterwards.
HandoffResult finish(HandoffResult result, Outcome outcome, std::string detail) {
    result.outcome = outcome;
    result.detail = std::move(detail);
    return result;
}

// The timeout is tested before success, since a run still going has no exit status to judge.
// "Argument list too long" is a failed start that depends on the length of this link, so
// targetFailed stays false for it and a shorter link may still get through.
HandoffResult fromProgram(HandoffResult result, const std::string& program, const ProgramRun& run) {
    if (run.outcome == ProgramRun::Outcome::TimedOut)
        return finish(std::move(result), Outcome::HandedOn, "still running");
    if (run.succeeded()) return finish(std::move(result), Outcome::HandedOn, "");
    // A program that cannot start fails every link alike; an exit status is
    // the program's word on this one link.
    result.targetFailed =
        run.outcome == ProgramRun::Outcome::NotStarted && run.error != "Argument list too long";
    return finish(std::move(result), Outcome::Failed, describeFailure(program, run));
}

// Unknown means the query itself gave no answer. handToSystem stops or switches address on No
// alone, so a desktop without a working query program still gets its opener tried.
enum class HandlerKnown { Yes, No, Unknown };

HandlerKnown handlerFor(std::string_view scheme, const HandoffSettings& settings) {
    ProgramOptions options;
    options.captureOutput = true;
    options.timeout = settings.programTimeout;
    const ProgramRun run = runProgram(
        {settings.handlerQuery, "query", "default", "x-scheme-handler/" + std::string(scheme)}, options);
    // Output counts only from a query that ran to its exit; a missing or hanging query program
    // says nothing about handlers.
    if (run.outcome != ProgramRun::Outcome::Exited) return HandlerKnown::Unknown;
    // xdg-mime prints the name of the default handler, or nothing when there is none, so a lone
    // newline has to count as No.
    for (const char c : run.output) {
        if (!text::ascii::isWhite(c)) return HandlerKnown::Yes;
    }
    return HandlerKnown::No;
}

// The real address was checked with the link (handoff_check.h), so either
// may go.
HandoffResult handToSystem(HandoffResult result, const HandoffSettings& settings) {
    std::string_view scheme = downloadSchemeOf(result.sent);
    if (handlerFor(scheme, settings) == HandlerKnown::No) {
        if (result.real.kind != RealAddress::Kind::Decoded) {
            return finish(std::move(result), Outcome::NoHandler, std::string(scheme));
        }
        const std::string_view realScheme = downloadSchemeOf(result.real.address);
        if (handlerFor(realScheme, settings) == HandlerKnown::No) {
            return finish(std::move(result), Outcome::NoHandler,
                          std::string(scheme) + ", " + std::string(realScheme));
        }
        // Replaced before the opener runs, so that the result reports the address really opened.
        result.sent = result.real.address;
    }
    ProgramOptions options;
    options.timeout = settings.programTimeout;
    // The opener may have turned into the download program itself, running in the foreground;
    // killing it at the timeout would end a download that fromProgram reports as handed on.
    options.killOnTimeout = false;
    const ProgramRun run = runProgram({settings.opener, text::gbkToUtf8(result.sent)}, options);
    return fromProgram(std::move(result), settings.opener, run);
}

HandoffResult handToAria2(HandoffResult result, const HandoffSettings& settings) {
    result.sent = result.real.address;
    // Comes ahead of the ed2k test because it concerns the target and not the link: whatever link
    // arrives first, the caller learns through targetFailed that going on is pointless.
    if (!settings.aria2SecretProblem.empty()) {
        result.targetFailed = true;
        return finish(std::move(result), Outcome::Failed,
                      "the aria2 secret asked for could not be read, so nothing is sent to aria2");
    }
    if (downloadSchemeOf(result.sent) == "ed2k") {
        return finish(std::move(result), Outcome::Refused, "aria2 does not handle ed2k:// links");
    }
    net::Aria2Endpoint endpoint;
    endpoint.rpcAddress = settings.aria2Rpc;
    endpoint.secret = settings.aria2Secret;
    net::Aria2Reply reply = net::addUri(endpoint, {text::gbkToUtf8(result.sent)});
    // Kind::Error without unauthorized is aria2's own answer about this one link, so later links
    // are still worth sending.
    if (!reply.ok()) {
        // Unreachable, not aria2, or refusing the secret: every link fails alike.
        result.targetFailed = reply.kind != net::Aria2Reply::Kind::Error || reply.unauthorized;
        result.unanswered = reply.timedOut;
        return finish(std::move(result), Outcome::Failed, std::move(reply.message));
    }
    // Relies on ok() meaning that the result is a JSON string, the gid; get throws for another
    // JSON type.
    return finish(std::move(result), Outcome::HandedOn, reply.result.get<std::string>());
}

HandoffResult handToCommand(HandoffResult result, const HandoffSettings& settings) {
    // The emptiness test must stay first, as front() on an empty vector is undefined.
    if (settings.command.empty() || settings.command.front().empty()) {
        return finish(std::move(result), Outcome::Failed, "no handoff-command set");
    }
    // The program itself never comes from the page.
    if (settings.command.front().find("%u") != std::string::npos) {
        return finish(std::move(result), Outcome::Failed,
                      "handoff-command must begin with a program, not %u");
    }
    result.sent = result.real.address;
    const std::string link = text::gbkToUtf8(result.sent);
    std::vector<std::string> argv = settings.command;
    bool placed = false;
    for (std::string& arg : argv) {
        for (std::size_t at = arg.find("%u"); at != std::string::npos;
             at = arg.find("%u", at + link.size())) {
            arg.replace(at, 2, link);
            placed = true;
        }
    }
    if (!placed) argv.push_back(link);

    ProgramOptions options;
    options.timeout = settings.programTimeout;
    options.killOnTimeout = false;
    return fromProgram(std::move(result), argv.front(), runProgram(argv, options));
}

// Transmission and qBittorrent take magnets and the addresses of .torrent
// files, as the real address of a wrapper link.
HandoffResult handToTorrentClient(HandoffResult result, const HandoffSettings& settings) {
    result.sent = result.real.address;
    // Turned down before a connection is made. routeProblem knows just the ed2k rule, so an http
    // address that is no torrent is left to the client to judge.
    if (const std::string_view problem = routeProblem(linkKindOf(result.sent), result.mode);
        !problem.empty()) {
        return finish(std::move(result), Outcome::Refused, std::string(problem));
    }
    const std::string link = text::gbkToUtf8(result.sent);
    net::TorrentReply reply;
    // The else branch can take qBittorrent for granted, since handOff sends just these two modes
    // here.
    if (result.mode == HandoffMode::Transmission) {
        net::TorrentClientEndpoint endpoint = net::transmissionEndpoint();
        endpoint.address = settings.transmissionRpc;
        endpoint.user = settings.transmissionUser;
        endpoint.password = settings.transmissionPassword;
        reply = net::transmissionAdd(endpoint, link);
        if (reply.ok()) {
            std::string detail = reply.result.value("hashString", "");
            // With the hash "ab12" and the message "already added" the detail is "ab12, already
            // added"; without a hash the message stands alone, with no leading comma.
            if (!reply.message.empty()) detail += detail.empty() ? reply.message : ", " + reply.message;
            return finish(std::move(result), Outcome::HandedOn, std::move(detail));
        }
    } else {
        net::TorrentClientEndpoint endpoint = net::qbittorrentEndpoint();
        endpoint.address = settings.qbittorrentUrl;
        endpoint.user = settings.qbittorrentUser;
        endpoint.password = settings.qbittorrentPassword;
        reply = net::qbittorrentAdd(endpoint, {link});
        if (reply.ok()) return finish(std::move(result), Outcome::HandedOn, "");
    }
    // The client turning this one link down is no failure of the client.
    const Outcome outcome =
        reply.kind == net::TorrentReply::Kind::Refused ? Outcome::Refused : Outcome::Failed;
    // Unreachable, not the client, or refusing the login: every link fails alike.
    result.targetFailed = outcome == Outcome::Failed;
    return finish(std::move(result), outcome, std::move(reply.message));
}

}  // namespace

// The meaning of detail depends on the outcome: scheme names for NoHandler, a reason or message
// for Refused and Failed, and for HandedOn an id or note that may be empty and is then left out.
std::string HandoffResult::summary() const {
    switch (outcome) {
        case Outcome::HandedOn: {
            std::string line =
                "handed to " +
                std::string(mode == HandoffMode::System ? "the system" : handoffModeName(mode));
            if (!detail.empty()) {
                // Only aria2 and Transmission return an id that needs a label; a program past its
                // timeout reads "handed to the system (still running)".
                line += mode == HandoffMode::Aria2          ? " (gid " + detail + ")"
                        : mode == HandoffMode::Transmission ? " (hash " + detail + ")"
                                                            : " (" + detail + ")";
            }
            return line;
        }
        case Outcome::NoHandler: return "no program handles " + detail + " links";
        case Outcome::Refused: return "refused: " + detail;
        case Outcome::Failed: return "failed: " + detail;
    }
    return {};
}

std::string_view missingSecretWarning(const HandoffSettings& settings) {
    if (settings.mode != HandoffMode::Aria2 || !settings.aria2Secret.empty()) return {};
    return "aria2 is used without a secret: any program or web page on this machine can control it; "
           "start aria2c with --rpc-secret and give lumvar the same aria2-secret";
}

HandoffResult handOff(std::string_view link, const HandoffSettings& settings) {
    HandoffResult result;
    // Chosen before the check, so that a refused link still reports the target it was meant for.
    result.mode = handoffTargetFor(link, settings);
    // Nothing leaves before this check, whatever the target.
    CheckedLink checked = checkLinkToHandOff(link, settings);
    // Only link and real are moved out, so passed() and the refusal can still be read below. Both
    // are filled in for a refused link too.
    result.sent = std::move(checked.link);
    result.real = std::move(checked.real);
    if (!checked.passed()) return finish(std::move(result), Outcome::Refused, std::move(checked.refusal));
    switch (result.mode) {
        case HandoffMode::System: return handToSystem(std::move(result), settings);
        case HandoffMode::Aria2: return handToAria2(std::move(result), settings);
        case HandoffMode::Command: return handToCommand(std::move(result), settings);
        case HandoffMode::Transmission:
        case HandoffMode::Qbittorrent: return handToTorrentClient(std::move(result), settings);
    }
    // Reached only by a mode value outside the enum; the outcome is then still the default,
    // Failed.
    return result;
}

}  // namespace lumvar::handoff
