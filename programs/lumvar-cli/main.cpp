// lumvar-cli: the search, the link collection and the hand-off from a
// terminal, on the same flows as the window (search/search_flow.h,
// links/link_flow.h, links/handoff_dispatch.h). See cli_args.h for the
// command line, cli_output.h for what is printed and cli_send.h for `send`.
//
// Exit status: 0 results printed, 1 the page had none, 2 a failure (a bad
// command line, a request without a page, output that could not be written,
// a closed pipe included, a hand-off target that failed), 3 `send`: links
// refused (cli_send.h).

#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "core/settings/settings.h"
#include "core/settings/startup_rules.h"
#include "core/site/link_flow.h"
#include "core/net/request.h"
#include "core/site/request_outcome.h"
#include "core/site/search_flow.h"
#include "core/text/codepage.h"
#include "core/text/text_ops.h"
#include "programs/lumvar-cli/cli_args.h"
#include "programs/lumvar-cli/cli_io.h"
#include "programs/lumvar-cli/cli_output.h"
#include "programs/lumvar-cli/cli_send.h"

namespace {

using namespace lumvar;

constexpr int kExitResults = 0;
constexpr int kExitNothingFound = 1;
constexpr int kExitFailure = 2;

using cli::printError;
using cli::quoted;
using cli::writeAll;

int finishWritten(bool written, bool found, std::string_view nothingFound) {
    if (!written) return kExitFailure;
    if (found) return kExitResults;
    printError(nothingFound);
    return kExitNothingFound;
}

int finish(const std::string& out, bool found, std::string_view nothingFound) {
    return finishWritten(writeAll(out), found, nothingFound);
}

// A request that brought no page: one message on stderr, the error document
// on stdout with --json.
int failed(const cli::CliOptions& options, const RequestOutcome& request, std::string_view address) {
    std::string message;
    switch (request.reply) {
    case net::ReplyKind::HttpError:
        message = "HTTP error " + std::to_string(request.status) + " from " + quoted(address);
        break;
    case net::ReplyKind::InvalidAddress: message = "invalid address " + quoted(address); break;
    case net::ReplyKind::TimedOut: message = "timed out waiting for " + quoted(address); break;
    case net::ReplyKind::NoReply:
    case net::ReplyKind::Page: message = "no reply from " + quoted(address); break;
    }
    printError(message);
    if (options.json) (void)writeAll(cli::errorJson(request.reply, request.status, message));
    return kExitFailure;
}

// --base when given; otherwise the maker's settings file, with the built-in
// default when it cannot be read, as at the window's start.
std::string searchBase(const cli::CliOptions& options, const Settings& settings) {
    if (options.base) return utf8ToGbk(*options.base);
    const StartupAddresses addresses = startupAddresses(settings);
    const net::Reply reply = net::fetchFile(addresses.settingsUrl, fileTransport(settings));
    return searchBaseFromSettings(reply.arrived() ? std::string_view(reply.body) : std::string_view(),
                                  addresses.defaultSearchBase);
}

// Tab-separated lines are written while the page is walked: no row list is
// built for rows that are read once, and the output is converted on a second
// thread beside the walk (docs/performance.md, end to end).
int runSearchTsv(const cli::CliOptions& options, const Settings& settings, const std::string& address) {
    const SearchReply reply = requestSearch(address, pageTransport(settings));
    if (reply.request.failed()) return failed(options, reply.request, address);
    cli::StdoutWriter output;
    const cli::BlockSink toStdout = [&output](std::string_view block) { return output.write(block); };
    RowWalk walk;
    // A failed write stops the walk; close() reports it.
    (void)cli::writeSearchTsv([&](const RowTaker& take) { walk = forEachSearchRow(reply.body, take); }, toStdout);
    return finishWritten(output.close(), walk.rows > 0, "nothing found");
}

int runSearch(const cli::CliOptions& options, const Settings& settings) {
    const std::string address = searchAddress(searchBase(options, settings), utf8ToGbk(options.word));
    if (!options.json) return runSearchTsv(options, settings, address);
    const SearchOutcome outcome = fetchSearch(address, pageTransport(settings));
    if (outcome.request.failed()) return failed(options, outcome.request, address);

    // Written as it is built, in large blocks: the whole text is never held.
    cli::StdoutWriter output;
    const cli::BlockSink toStdout = [&output](std::string_view block) { return output.write(block); };
    (void)cli::writeSearchJson(outcome.page, toStdout);
    return finishWritten(output.close(), !outcome.page.rows.empty(), "nothing found");
}

// The detail page of `links` and `send`; only a site-relative address needs
// the search address (and so perhaps the settings file).
std::string detailAddress(const cli::CliOptions& options, const Settings& settings) {
    const std::string detail = utf8ToGbk(options.word);
    return isSiteRelative(detail) ? resolveDetailAddress(detail, searchBase(options, settings)) : detail;
}

// `links` streams its output from the page itself: a page of millions of
// links costs its own size and an output block, no list of rows
// (docs/performance.md).
int runLinks(const cli::CliOptions& options, const Settings& settings) {
    const std::string address = detailAddress(options, settings);
    net::Reply reply = net::requestPage(address, net::Method::Get, pageTransport(settings));
    const RequestOutcome request = outcomeOf(reply);
    if (request.failed()) return failed(options, request, address);
    const std::string_view page = bytesToText(reply.body);

    cli::StdoutWriter output;
    const cli::BlockSink toStdout = [&output](std::string_view block) { return output.write(block); };
    int links = 0;
    (void)walkDetailPage(page, [&links](std::string_view, std::string_view) { return ++links, true; },
                         [] { return true; });
    if (options.linksOnly) {
        bool anyPrinted = false;
        const cli::BlockSink counted = [&](std::string_view block) {
            anyPrinted = anyPrinted || !block.empty();
            return toStdout(block);
        };
        (void)cli::writeLinksOnly(page, options.real, handoffSettingsOf(settings), counted,
                                  [](const cli::RefusedRow& refused) { printError(cli::refusedMessage(refused)); });
        return finishWritten(output.close(), anyPrinted,
                             links > 0 ? "no link may be handed on" : "no download links found");
    }
    (void)(options.json ? cli::writeLinksJson(page, toStdout) : cli::writeLinksTsv(page, toStdout));
    return finishWritten(output.close(), links > 0, "no download links found");
}

int runSend(const cli::CliOptions& options, const Settings& settings) {
    const std::string address = detailAddress(options, settings);
    const LinkOutcome outcome = fetchLinks(address, pageTransport(settings));
    if (outcome.request.failed()) return failed(options, outcome.request, address);
    return cli::sendLinks(outcome.blocks, handoffSettingsOf(settings), options.pick);
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that stops early (`| head -1`) makes a write fail with EPIPE,
    // which is reported and ends in status 2 like any output that did not
    // arrive whole, instead of a silent death by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    const auto parsed = cli::parseArguments(argc, argv);
    if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
        printError(error->reason + " (see lumvar-cli --help)");
        return kExitFailure;
    }
    const cli::CliOptions& options = std::get<cli::CliOptions>(parsed);
    const auto settings = [&options] {
        return loadSettings(options.settings, [](const char* name) { return std::getenv(name); },
                            [](const std::string& message) { printError(message); });
    };
    switch (options.command) {
    case cli::Command::Help:
        return finish(cli::usageText(), true, {});
    case cli::Command::Version:
        return finish(concatText("lumvar-cli 1.0 (", kBuildDate, ")\n"), true, {});
    case cli::Command::Search:
        return runSearch(options, settings());
    case cli::Command::Links:
        return runLinks(options, settings());
    case cli::Command::Send:
        return runSend(options, settings());
    }
    return kExitFailure;
}
