// lumvar-cli: the search, the link collection and the hand-off from a
// terminal, on the same flows as the window (search/search_flow.h,
// links/link_flow.h, links/handoff_dispatch.h). See cli_args.h for the
// command line, cli_output.h for what is printed and cli_send.h for `send`.
//
// Exit status: 0 results printed, 1 the page had none, 2 a failure (a bad
// command line, a request without a page, output that could not be written,
// a closed pipe included, a hand-off target that failed), 3 the page was cut
// at the size limit or broke off, so what was printed may lack rows (a
// warning says so), and for `send`: links refused (cli_send.h); 4 `site
// validate` found errors in the definition.

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/settings/settings.h"
#include "core/settings/startup_rules.h"
#include "core/site/link_flow.h"
#include "core/net/request.h"
#include "core/net/session.h"
#include "core/site/request_outcome.h"
#include "core/site/search_flow.h"
#include "core/site/site_catalogue.h"
#include "core/site/site_file.h"
#include "core/text/codepage.h"
#include "core/text/text_ops.h"
#include "programs/lumvar-cli/cli_args.h"
#include "programs/lumvar-cli/cli_export.h"
#include "programs/lumvar-cli/cli_io.h"
#include "programs/lumvar-cli/cli_output.h"
#include "programs/lumvar-cli/cli_send.h"

namespace {

using namespace lumvar;

constexpr int kExitResults = 0;
constexpr int kExitNothingFound = 1;
constexpr int kExitFailure = 2;
constexpr int kExitPageCut = 3;
constexpr int kExitSiteInvalid = 4;

using cli::printError;
using cli::quoted;
using cli::writeAll;

// `nothingFound` is told when nothing was found, unless it is empty.
int finishWritten(bool written, bool found, std::string_view nothingFound) {
    if (!written) return kExitFailure;
    if (found) return kExitResults;
    if (!nothingFound.empty()) printError(nothingFound);
    return kExitNothingFound;
}

// What "nothing found" says of a page: nothing, when the page was cut (its
// warning says why rows may be missing).
std::string_view unlessCut(const RequestOutcome& request, std::string_view nothingFound) {
    return request.pageCut ? std::string_view() : nothingFound;
}

int finish(const std::string& out, bool found, std::string_view nothingFound) {
    return finishWritten(writeAll(out), found, nothingFound);
}

// What a request was sent for: the address, or for a search the search
// address and the keyword as typed (not as its percent-escapes).
struct Target {
    std::string_view address;
    std::optional<std::string_view> keyword;  // GBK
    std::string_view base;                    // GBK, with a keyword
};

std::string describe(const Target& target) {
    if (!target.keyword) return quoted(target.address);
    return concatText(quoted(target.base), " for \"", quoted(*target.keyword), "\"");
}

// A request that brought no page: one message on stderr (why, and then
// libcurl's own words on a line of their own), the error document on stdout
// with --json.
int failed(const cli::CliOptions& options, const RequestOutcome& request, const Target& target) {
    std::string message;
    switch (request.reply) {
    case net::ReplyKind::HttpError:
        message = "HTTP error " + std::to_string(request.status) + " from " + describe(target);
        break;
    case net::ReplyKind::InvalidAddress: message = "invalid address " + describe(target); break;
    case net::ReplyKind::TimedOut: message = "timed out waiting for " + describe(target); break;
    case net::ReplyKind::NoReply:
    case net::ReplyKind::Page:
        message = concatText("no reply from ", describe(target), ": ", request.error);
        break;
    }
    printError(message);
    if (!request.detail.empty()) printError("  libcurl: " + request.detail);
    if (options.json) {
        (void)writeAll(cli::errorJson(request.reply, request.status, message, net::failureName(request.failure),
                                      request.detail));
    }
    return kExitFailure;
}

// A page cut at the size limit (or broken off): its rows are printed and a
// warning says they may be incomplete; the status is then kExitPageCut unless
// the output failed.
int finishPage(int status, const RequestOutcome& request, const Target& target) {
    if (!request.pageCut || status == kExitFailure) return status;
    printError(concatText("warning: the page from ", describe(target), " is incomplete (", request.error,
                          "); what is listed may lack rows"));
    return kExitPageCut;
}

// --base when given; otherwise the maker's settings file, with the built-in
// default when it cannot be read, as at the window's start.
std::string searchBase(net::Session& session, const cli::CliOptions& options, const Settings& settings) {
    if (options.base) return utf8ToGbk(*options.base);
    const StartupAddresses addresses = startupAddresses(settings);
    const net::Reply reply = session.fetchFile(addresses.settingsUrl);
    return searchBaseFromSettings(reply.arrived() ? std::string_view(reply.body) : std::string_view(),
                                  addresses.defaultSearchBase);
}

// Tab-separated lines are written while the page is walked: no row list is
// built for rows that are read once, and the output is converted on a second
// thread beside the walk (docs/performance.md, end to end).
int runSearchTsv(net::Session& session, const cli::CliOptions& options, const Target& target) {
    const SearchReply reply = requestSearch(session, target.address);
    if (reply.request.failed()) return failed(options, reply.request, target);
    cli::StdoutWriter output;
    const cli::BlockSink toStdout = [&output](std::string_view block) { return output.write(block); };
    RowWalk walk;
    // A failed write stops the walk; close() reports it.
    (void)cli::writeSearchTsv([&](const RowTaker& take) { walk = forEachSearchRow(reply.body, take); }, toStdout);
    const int status = finishWritten(output.close(), walk.rows > 0, unlessCut(reply.request, "nothing found"));
    return finishPage(status, reply.request, target);
}

int runSearch(net::Session& session, const cli::CliOptions& options, const Settings& settings) {
    const std::string base = searchBase(session, options, settings);
    const std::string keyword = utf8ToGbk(options.word);
    const std::string address = searchAddress(base, keyword);
    const Target target{address, keyword, base};
    if (!options.json) return runSearchTsv(session, options, target);
    const SearchOutcome outcome = fetchSearch(session, address);
    if (outcome.request.failed()) return failed(options, outcome.request, target);

    // Written as it is built, in large blocks: the whole text is never held.
    cli::StdoutWriter output;
    const cli::BlockSink toStdout = [&output](std::string_view block) { return output.write(block); };
    (void)cli::writeSearchJson(outcome.page, toStdout);
    const int status =
        finishWritten(output.close(), !outcome.page.rows.empty(), unlessCut(outcome.request, "nothing found"));
    return finishPage(status, outcome.request, target);
}

// The detail page of `links` and `send`; only a site-relative address needs
// the search address (and so perhaps the settings file).
std::string detailAddress(net::Session& session, const cli::CliOptions& options, const Settings& settings) {
    const std::string detail = utf8ToGbk(options.word);
    return isSiteRelative(detail) ? resolveDetailAddress(detail, searchBase(session, options, settings)) : detail;
}

// --links-only: the refused links told on stderr, the rest printed.
int printLinksOnly(const cli::CliOptions& options, const Settings& settings,
                   const std::vector<DownloadBlock>& blocks, const RequestOutcome& request) {
    const cli::LinksOnly list = cli::linksOnly(blocks, options.real, handoffSettingsOf(settings));
    for (const cli::RefusedRow& refused : list.refused) printError(cli::refusedMessage(refused));
    return finish(list.text, !list.text.empty(),
                  unlessCut(request,
                            linkCount(blocks) > 0 ? "no link may be handed on" : "no download links found"));
}

// --format: the refused links told on stderr, the rest in the format.
int printFormatted(const cli::CliOptions& options, const std::vector<DownloadBlock>& blocks,
                   const RequestOutcome& request) {
    const cli::FormattedLinks list = cli::formattedLinks(blocks, *options.format, options.real);
    for (const cli::RefusedRow& refused : list.refused) printError(cli::refusedMessage(refused));
    return finish(list.text, !list.text.empty(),
                  unlessCut(request,
                            linkCount(blocks) > 0 ? "no link may be handed on" : "no download links found"));
}

// --unique and --format need the page's blocks to fold or shape them.
int runLinksFromBlocks(net::Session& session, const cli::CliOptions& options, const Settings& settings,
                       const std::string& address) {
    const Target target{address, std::nullopt, {}};
    LinkOutcome outcome = fetchLinks(session, address);
    if (outcome.request.failed()) return failed(options, outcome.request, target);
    if (options.unique) outcome.blocks = cli::uniqueBlocks(outcome.blocks);

    if (options.format) {
        return finishPage(printFormatted(options, outcome.blocks, outcome.request), outcome.request, target);
    }
    if (options.linksOnly) {
        return finishPage(printLinksOnly(options, settings, outcome.blocks, outcome.request), outcome.request,
                          target);
    }
    const std::string out = options.json ? cli::linksJson(outcome.blocks) : cli::linksTsv(outcome.blocks);
    const int status =
        finish(out, linkCount(outcome.blocks) > 0, unlessCut(outcome.request, "no download links found"));
    return finishPage(status, outcome.request, target);
}

// `links` otherwise streams its output from the page itself: a page of
// millions of links costs its own size and an output block, no list of rows
// (docs/performance.md).
int runLinks(net::Session& session, const cli::CliOptions& options, const Settings& settings) {
    const std::string address = detailAddress(session, options, settings);
    if (options.unique || options.format) return runLinksFromBlocks(session, options, settings, address);
    const Target target{address, std::nullopt, {}};
    net::Reply reply = session.requestPage(address, net::Method::Get);
    const RequestOutcome request = outcomeOf(reply);
    if (request.failed()) return failed(options, request, target);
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
        const int status = finishWritten(output.close(), anyPrinted,
                                         unlessCut(request, links > 0 ? "no link may be handed on"
                                                                      : "no download links found"));
        return finishPage(status, request, target);
    }
    (void)(options.json ? cli::writeLinksJson(page, toStdout) : cli::writeLinksTsv(page, toStdout));
    const int status = finishWritten(output.close(), links > 0, unlessCut(request, "no download links found"));
    return finishPage(status, request, target);
}

// A cut page's links are handed on as they are: the warning is told, the
// status stays the hand-off's.
int runSend(net::Session& session, const cli::CliOptions& options, const Settings& settings) {
    const std::string address = detailAddress(session, options, settings);
    const Target target{address, std::nullopt, {}};
    const LinkOutcome outcome = fetchLinks(session, address);
    if (outcome.request.failed()) return failed(options, outcome.request, target);
    (void)finishPage(0, outcome.request, target);
    return cli::sendLinks(outcome.blocks, handoffSettingsOf(settings), options.pick);
}

const char* environmentValue(const char* name) { return std::getenv(name); }

// `sites`: one tab-separated line per definition: id, name, origin, path, and
// what it replaces, or why it is not used.
int runSites() {
    std::string out;
    for (const site::CatalogueEntry& entry : site::listSites(site::siteFolders(environmentValue))) {
        out += concatText(entry.id, "\t", entry.name, "\t", site::originName(entry.origin), "\t", entry.path);
        if (entry.error) {
            out += "\tbroken: " + entry.error->text();
        } else if (entry.duplicateOf) {
            out += "\tunused: same id as " + *entry.duplicateOf;
        } else if (entry.overrides) {
            out += "\treplaces " + *entry.overrides;
        }
        out += '\n';
    }
    return finish(out, true, {});
}

// `site validate FILE`: every diagnostic, as a compiler writes them, then a
// line with the verdict; all on stdout, so an editor can read it whole.
int runSiteValidate(const cli::CliOptions& options) {
    const site::LoadedSite loaded = site::loadSiteFile(options.word);
    std::string out;
    std::size_t errors = 0;
    for (const site::SiteDiagnostic& diagnostic : loaded.diagnostics) {
        out += diagnostic.text() + "\n";
        if (diagnostic.severity == site::Severity::Error) ++errors;
    }
    const std::size_t warnings = loaded.diagnostics.size() - errors;
    if (loaded.site) {
        out += concatText(options.word, ": valid: site '", loaded.site->id, "' (", loaded.site->name, "), ",
                          std::to_string(warnings), warnings == 1 ? " warning\n" : " warnings\n");
    } else {
        out += concatText(options.word, ": invalid: ", std::to_string(errors), errors == 1 ? " error, " : " errors, ",
                          std::to_string(warnings), warnings == 1 ? " warning\n" : " warnings\n");
    }
    if (!writeAll(out)) return kExitFailure;
    return loaded.site ? kExitResults : kExitSiteInvalid;
}

// The command line's --site, checked before anything is sent; an unusable
// one from the settings file or environment is told and the built-in site
// stays. Nothing uses the definition yet beyond this check.
std::optional<std::string> commandLineSite(const CommandLineSettings& settings) {
    std::optional<std::string> site;
    for (const auto& [key, value] : settings.values) {
        if (key == "site") site = value;
    }
    return site;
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
    case cli::Command::SiteValidate:
        return runSiteValidate(options);
    case cli::Command::Sites:
    case cli::Command::Search:
    case cli::Command::Links:
    case cli::Command::Send:
        break;
    }
    const site::SiteFolders siteFolders = site::siteFolders(environmentValue);
    if (const auto wanted = commandLineSite(options.settings)) {
        if (auto problem = site::siteSettingProblem(*wanted, siteFolders)) {
            printError("--site " + *wanted + ": " + *problem + " (see lumvar-cli --help)");
            return kExitFailure;
        }
    }
    Settings loaded = settings();
    if (options.command == cli::Command::Sites) return runSites();
    if (!loaded.site.empty() && !commandLineSite(options.settings)) {
        if (auto problem = site::siteSettingProblem(loaded.site, siteFolders)) {
            printError("site " + loaded.site + ": " + *problem + "; the built-in site is used");
            loaded.site.clear();
        }
    }
    // One session for the run: the settings file's fetch and the page share
    // its cookies.
    net::Session session(pageTransport(loaded), fileTransport(loaded));
    switch (options.command) {
    case cli::Command::Search: return runSearch(session, options, loaded);
    case cli::Command::Links: return runLinks(session, options, loaded);
    case cli::Command::Send: return runSend(session, options, loaded);
    default: break;
    }
    return kExitFailure;
}
