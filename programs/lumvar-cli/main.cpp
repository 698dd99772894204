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
// validate` found errors in the definition; 5 a site other than the built-in
// listed nothing and its page does not look like the definition (markers
// missing, a challenge or block page, another encoding: empty_search.h), so
// a script can tell a changed site from an empty search; `site check`: a
// page that gave no rows or no links.

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/settings/settings.h"
#include "core/settings/startup_rules.h"
#include "core/site/link_flow.h"
#include "core/net/request.h"
#include "core/net/session.h"
#include "core/site/request_outcome.h"
#include "core/site/search_flow.h"
#include "core/site/site_catalogue.h"
#include "core/site/site_file.h"
#include "core/site/site_scraper.h"
#include "core/site/site_visits.h"
#include "core/net/url_parts.h"
#include "core/site/empty_search.h"
#include "core/site/site_marker_names.h"
#include "core/site/site_request.h"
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
constexpr int kExitSiteChanged = 5;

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
std::string_view unlessCut(const site::RequestOutcome& request, std::string_view nothingFound) {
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
    return text::concatText(quoted(target.base), " for \"", quoted(*target.keyword), "\"");
}

// A request that brought no page: one message on stderr (why, and then
// libcurl's own words on a line of their own), the error document on stdout
// with --json.
int failed(const cli::CliOptions& options, const site::RequestOutcome& request, const Target& target) {
    std::string message;
    switch (request.reply) {
        case net::ReplyKind::HttpError:
            message = "HTTP error " + std::to_string(request.status) + " from " + describe(target);
            break;
        case net::ReplyKind::InvalidAddress: message = "invalid address " + describe(target); break;
        case net::ReplyKind::TimedOut: message = "timed out waiting for " + describe(target); break;
        case net::ReplyKind::NoReply:
        case net::ReplyKind::Page:
            message = text::concatText("no reply from ", describe(target), ": ", request.error);
            break;
    }
    printError(message);
    if (!request.detail.empty()) printError("  libcurl: " + request.detail);
    if (options.json) {
        (void)writeAll(cli::errorJson(request.reply, request.status, message,
                                      net::failureName(request.failure), request.detail));
    }
    return kExitFailure;
}

// A page cut at the size limit (or broken off): its rows are printed and a
// warning says they may be incomplete; the status is then kExitPageCut unless
// the output failed.
int finishPage(int status, const site::RequestOutcome& request, const Target& target) {
    if (!request.pageCut || status == kExitFailure) return status;
    printError(text::concatText("warning: the page from ", describe(target), " is incomplete (",
                                request.error, "); what is listed may lack rows"));
    return kExitPageCut;
}

// --base when given; otherwise the maker's settings file, with the built-in
// default when it cannot be read, as at the window's start.
std::string searchBase(net::Session& session, const cli::CliOptions& options,
                       const settings::Settings& settings) {
    if (options.base) return text::utf8ToGbk(*options.base);
    const settings::StartupAddresses addresses = settings::startupAddresses(settings);
    const net::Reply reply = session.fetchFile(addresses.settingsUrl);
    return settings::searchBaseFromSettings(
        reply.arrived() ? std::string_view(reply.body) : std::string_view(), addresses.defaultSearchBase);
}

// Tab-separated lines are written while the page is walked: no row list is
// built for rows that are read once, and the output is converted on a second
// thread beside the walk (docs/performance.md, end to end).
int runSearchTsv(net::Session& session, const cli::CliOptions& options, const Target& target) {
    const site::SearchReply reply = site::requestSearch(session, target.address);
    if (reply.request.failed()) return failed(options, reply.request, target);
    cli::StdoutWriter output;
    const cli::BlockSink toStdout = [&output](std::string_view block) { return output.write(block); };
    site::RowWalk walk;
    // A failed write stops the walk; close() reports it.
    (void)cli::writeSearchTsv(
        [&](const site::RowTaker& take) { walk = site::forEachSearchRow(reply.body, take); }, toStdout);
    const int status =
        finishWritten(output.close(), walk.rows > 0, unlessCut(reply.request, "nothing found"));
    return finishPage(status, reply.request, target);
}

int runSearch(net::Session& session, const cli::CliOptions& options, const settings::Settings& settings) {
    const std::string base = searchBase(session, options, settings);
    const std::string keyword = text::utf8ToGbk(options.word);
    const std::string address = site::searchAddress(base, keyword);
    const Target target{address, keyword, base};
    if (!options.json) return runSearchTsv(session, options, target);
    const site::SearchOutcome outcome = site::fetchSearch(session, address);
    if (outcome.request.failed()) return failed(options, outcome.request, target);

    // Written as it is built, in large blocks: the whole text is never held.
    cli::StdoutWriter output;
    const cli::BlockSink toStdout = [&output](std::string_view block) { return output.write(block); };
    (void)cli::writeSearchJson(outcome.page, toStdout);
    const int status = finishWritten(output.close(), !outcome.page.rows.empty(),
                                     unlessCut(outcome.request, "nothing found"));
    return finishPage(status, outcome.request, target);
}

// The detail page of `links` and `send`; only a site-relative address needs
// the search address (and so perhaps the settings file).
std::string detailAddress(net::Session& session, const cli::CliOptions& options,
                          const settings::Settings& settings) {
    const std::string detail = text::utf8ToGbk(options.word);
    return site::isSiteRelative(detail)
               ? site::resolveDetailAddress(detail, searchBase(session, options, settings))
               : detail;
}

// --links-only: the refused links told on stderr, the rest printed.
int printLinksOnly(const cli::CliOptions& options, const settings::Settings& settings,
                   const std::vector<site::DownloadBlock>& blocks, const site::RequestOutcome& request) {
    const cli::LinksOnly list = cli::linksOnly(blocks, options.real, settings::handoffSettingsOf(settings));
    for (const cli::RefusedRow& refused : list.refused) printError(cli::refusedMessage(refused));
    return finish(list.text, !list.text.empty(),
                  unlessCut(request, site::linkCount(blocks) > 0 ? "no link may be handed on"
                                                                 : "no download links found"));
}

// --format: the refused links told on stderr, the rest in the format.
int printFormatted(const cli::CliOptions& options, const std::vector<site::DownloadBlock>& blocks,
                   const site::RequestOutcome& request) {
    const cli::FormattedLinks list = cli::formattedLinks(blocks, *options.format, options.real);
    for (const cli::RefusedRow& refused : list.refused) printError(cli::refusedMessage(refused));
    return finish(list.text, !list.text.empty(),
                  unlessCut(request, site::linkCount(blocks) > 0 ? "no link may be handed on"
                                                                 : "no download links found"));
}

// --unique and --format need the page's blocks to fold or shape them.
int printLinkBlocks(const cli::CliOptions& options, const settings::Settings& settings,
                    site::LinkOutcome outcome, const Target& target) {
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
    const int status = finish(out, site::linkCount(outcome.blocks) > 0,
                              unlessCut(outcome.request, "no download links found"));
    return finishPage(status, outcome.request, target);
}

int runLinksFromBlocks(net::Session& session, const cli::CliOptions& options,
                       const settings::Settings& settings, const std::string& address) {
    return printLinkBlocks(options, settings, site::fetchLinks(session, address),
                           Target{address, std::nullopt, {}});
}

// `links` otherwise streams its output from the page itself: a page of
// millions of links costs its own size and an output block, no list of rows
// (docs/performance.md).
int runLinks(net::Session& session, const cli::CliOptions& options, const settings::Settings& settings) {
    const std::string address = detailAddress(session, options, settings);
    if (options.unique || options.format) return runLinksFromBlocks(session, options, settings, address);
    const Target target{address, std::nullopt, {}};
    net::Reply reply = session.requestPage(address, net::Method::Get);
    const site::RequestOutcome request = site::outcomeOf(reply);
    if (request.failed()) return failed(options, request, target);
    const std::string_view page = text::bytesToText(reply.body);

    cli::StdoutWriter output;
    const cli::BlockSink toStdout = [&output](std::string_view block) { return output.write(block); };
    int links = 0;
    (void)site::walkDetailPage(
        page, [&links](std::string_view, std::string_view) { return ++links, true; }, [] { return true; });
    if (options.linksOnly) {
        bool anyPrinted = false;
        const cli::BlockSink counted = [&](std::string_view block) {
            anyPrinted = anyPrinted || !block.empty();
            return toStdout(block);
        };
        (void)cli::writeLinksOnly(
            page, options.real, settings::handoffSettingsOf(settings), counted,
            [](const cli::RefusedRow& refused) { printError(cli::refusedMessage(refused)); });
        const int status = finishWritten(
            output.close(), anyPrinted,
            unlessCut(request, links > 0 ? "no link may be handed on" : "no download links found"));
        return finishPage(status, request, target);
    }
    (void)(options.json ? cli::writeLinksJson(page, toStdout) : cli::writeLinksTsv(page, toStdout));
    const int status =
        finishWritten(output.close(), links > 0, unlessCut(request, "no download links found"));
    return finishPage(status, request, target);
}

// A cut page's links are handed on as they are: the warning is told, the
// status stays the hand-off's.
int runSend(net::Session& session, const cli::CliOptions& options, const settings::Settings& settings) {
    const std::string address = detailAddress(session, options, settings);
    const Target target{address, std::nullopt, {}};
    const site::LinkOutcome outcome = site::fetchLinks(session, address);
    if (outcome.request.failed()) return failed(options, outcome.request, target);
    (void)finishPage(0, outcome.request, target);
    return cli::sendLinks(outcome.blocks, settings::handoffSettingsOf(settings), options.pick);
}

// ---- Sites other than the built-in ----
// The built-in site keeps the paths above (its request bytes, --base as the
// search address prefix and the maker's settings file); another site is
// scraped by its prepared definition through SiteVisits (mirrors, delay).

struct ChosenSite {
    std::shared_ptr<const site::SiteScraper> scraper;  // null: the built-in site
    std::vector<std::string> addresses;                // --base's site address; empty: the definition's
};

// scheme://host[:port] of `address`.
std::string siteAddressOf(std::string_view address) {
    const net::AddressParts parts = net::splitAddress(address);
    return text::concatText(parts.secure ? "https://" : "http://", parts.hostAndPort);
}

// Why a search that listed nothing did, as the message, the exit status and
// the JSON reason.
struct EmptyVerdict {
    std::string message;
    int status = kExitNothingFound;
    std::string_view reason;  // empty for nothing found
    std::string marker;
};

EmptyVerdict emptyVerdict(const site::SiteScraper& site, const site::RequestOutcome& request,
                          std::string_view page) {
    const site::SiteDefinition& definition = site.definition();
    const site::EmptySearchReason why = site::explainEmptySearch(site, request, page);
    const std::string id = quoted(definition.id);
    switch (why.kind) {
        case site::EmptySearch::MarkerMissing:
            // A site that writes no known text for an empty search: a page
            // without the region start may simply have found nothing.
            if (why.marker == site::kRegionStartName && definition.results.noResults.empty()) break;
            return {text::concatText("nothing found: the page has no \"", why.marker, "\" marker of site \"",
                                     id, "\" (the site may have changed; see lumvar-cli site check)"),
                    kExitSiteChanged, "marker missing", why.marker};
        case site::EmptySearch::Challenge:
            return {text::concatText(
                        "nothing found: site \"", id,
                        "\" answered with a challenge or block page (open it in a browser or try later; see "
                        "lumvar-cli site check)"),
                    kExitSiteChanged,
                    "challenge page",
                    {}};
        case site::EmptySearch::WrongEncoding:
            return {text::concatText("nothing found: the page of site \"", id,
                                     "\" is not in its definition's encoding (",
                                     site::encodingName(definition.encoding), "; see lumvar-cli site check)"),
                    kExitSiteChanged,
                    "wrong encoding",
                    {}};
        case site::EmptySearch::Listed:
        case site::EmptySearch::NothingFound:
        case site::EmptySearch::RequestFailed: break;
    }
    return {"nothing found", kExitNothingFound, {}, {}};
}

// The search document of a page that listed nothing, with why.
std::string emptySearchJson(const EmptyVerdict& verdict) {
    std::string json = R"({"found": false, "count": 0, "rows": [], "error": )" +
                       cli::jsonString(verdict.message) + ", \"reason\": " + cli::jsonString(verdict.reason);
    if (!verdict.marker.empty()) json += ", \"marker\": " + cli::jsonString(verdict.marker);
    return json + "}\n";
}

// failed(), and a note when the refusal looks like the site's block page.
int failedAtSite(const cli::CliOptions& options, const site::SiteScraper& site,
                 const site::RequestOutcome& request, const Target& target) {
    const int status = failed(options, request, target);
    if (site::explainEmptySearch(site, request, {}).kind == site::EmptySearch::Challenge) {
        printError(text::concatText("  site \"", quoted(site.definition().id),
                                    "\" refuses with a challenge or block page (status ",
                                    std::to_string(request.status), ")"));
    }
    return status;
}

int runSiteSearch(net::Session& session, const cli::CliOptions& options, const ChosenSite& chosen) {
    const site::SiteScraper& site = *chosen.scraper;
    site::SiteVisits visits(session, site, chosen.addresses);
    const std::string keyword = text::utf8ToGbk(options.word);
    const site::SearchReply reply = visits.search(keyword);
    const std::string address = visits.lastTried();
    const Target target{address, keyword, address};
    if (reply.request.failed()) return failedAtSite(options, site, reply.request, target);

    const auto explained = [&](std::size_t rows) -> std::optional<EmptyVerdict> {
        if (rows > 0 || reply.request.pageCut) return std::nullopt;
        EmptyVerdict verdict = emptyVerdict(site, reply.request, reply.body);
        if (verdict.status != kExitSiteChanged) return std::nullopt;
        return verdict;
    };
    cli::StdoutWriter output;
    const cli::BlockSink toStdout = [&output](std::string_view block) { return output.write(block); };
    std::size_t rows = 0;
    if (options.json) {
        const site::SearchPage page = site.scrapeSearchPage(std::string_view(reply.body));
        rows = page.rows.size();
        if (const auto verdict = explained(rows)) {
            printError(verdict->message);
            const bool written = output.write(emptySearchJson(*verdict));
            return output.close() && written ? kExitSiteChanged : kExitFailure;
        }
        (void)cli::writeSearchJson(page, toStdout);
    } else {
        site::RowWalk walk;
        (void)cli::writeSearchTsv(
            [&](const site::RowTaker& take) { walk = site.forEachSearchRow(reply.body, take); }, toStdout);
        rows = walk.rows;
        if (const auto verdict = explained(rows)) {
            printError(verdict->message);
            return output.close() ? kExitSiteChanged : kExitFailure;
        }
    }
    const int status = finishWritten(output.close(), rows > 0, unlessCut(reply.request, "nothing found"));
    return finishPage(status, reply.request, target);
}

// The detail page of `links` and `send` on another site: a site-relative
// address against the first of its addresses that answers.
site::LinkOutcome siteLinks(net::Session& session, const cli::CliOptions& options, const ChosenSite& chosen,
                            std::string& address) {
    site::SiteVisits visits(session, *chosen.scraper, chosen.addresses);
    site::LinkOutcome outcome = visits.links(text::utf8ToGbk(options.word));
    address = visits.lastTried();
    return outcome;
}

int runSiteLinks(net::Session& session, const cli::CliOptions& options, const settings::Settings& settings,
                 const ChosenSite& chosen) {
    std::string address;
    site::LinkOutcome outcome = siteLinks(session, options, chosen, address);
    return printLinkBlocks(options, settings, std::move(outcome), Target{address, std::nullopt, {}});
}

int runSiteSend(net::Session& session, const cli::CliOptions& options, const settings::Settings& settings,
                const ChosenSite& chosen) {
    std::string address;
    const site::LinkOutcome outcome = siteLinks(session, options, chosen, address);
    const Target target{address, std::nullopt, {}};
    if (outcome.request.failed()) return failed(options, outcome.request, target);
    (void)finishPage(0, outcome.request, target);
    return cli::sendLinks(outcome.blocks, settings::handoffSettingsOf(settings), options.pick);
}

std::string_view walkName(const site::SiteScraper& site) {
    switch (site.searchWalk()) {
        case site::SearchWalk::Table: return "table (the built-in's markers, compiled with the program)";
        case site::SearchWalk::Compiled: return "fast (markers compiled at load time)";
        case site::SearchWalk::Reference: return "reference rules";
    }
    return {};
}

std::string outcomeText(const site::RequestOutcome& request) {
    switch (request.reply) {
        case net::ReplyKind::Page:
            return request.pageCut ? "a page, cut (" + request.error + ")" : std::string("a page");
        case net::ReplyKind::HttpError: return "HTTP error " + std::to_string(request.status);
        case net::ReplyKind::InvalidAddress: return "invalid address";
        case net::ReplyKind::TimedOut: return "timed out";
        case net::ReplyKind::NoReply: return "no reply: " + request.error;
    }
    return {};
}

// `site check`: one live search and the first result's detail page, told
// line by line on stdout.
int runSiteCheck(net::Session& session, const cli::CliOptions& options, const site::SiteScraper& site,
                 const std::vector<std::string>& addresses) {
    const site::SiteDefinition& definition = site.definition();
    std::string out =
        text::concatText("site: ", definition.id, " (", definition.name, ") from ", definition.source, "\n");
    out += text::concatText("search walk: ", walkName(site), "\n");
    if (!site.fastWalkRefusal().empty())
        out += text::concatText("  the fast walk refuses: ", site.fastWalkRefusal(), "\n");
    const std::string keyword = text::utf8ToGbk(options.keyword.value_or("a"));
    site::SiteVisits visits(session, site, addresses);
    const site::SearchReply reply = visits.search(keyword);
    for (const site::SiteVisits::Try& tried : visits.tries()) {
        out += text::concatText("search ", quoted(tried.address), ": ", outcomeText(tried.outcome), "\n");
    }
    if (reply.request.failed()) {
        out += "search: no address answered with a page\n";
        if (site::explainEmptySearch(site, reply.request, {}).kind == site::EmptySearch::Challenge) {
            out += "  a challenge or block page: the site refuses this client for now\n";
        }
        (void)writeAll(out);
        return kExitFailure;
    }
    const site::SearchRequest request = site::searchRequestFor(definition, visits.answered(), keyword);
    out += text::concatText("answered: ", quoted(visits.answered()), "\n");
    out += text::concatText("request: ", request.method == net::Method::Get ? "GET " : "POST ",
                            quoted(request.address),
                            request.body.empty() ? std::string() : " body " + quoted(request.body), "\n");
    const site::SearchPage page = site.scrapeSearchPage(std::string_view(reply.body));
    out += text::concatText("rows found for \"", quoted(keyword), "\": ", std::to_string(page.rows.size()),
                            "\n");
    if (page.rows.empty()) {
        const EmptyVerdict verdict = emptyVerdict(site, reply.request, reply.body);
        out += text::concatText("why: ", verdict.message, "\n");
        if (!writeAll(out)) return kExitFailure;
        return verdict.status;
    }
    const site::SearchRow& first = page.rows.front();
    out += text::concatText("first row: ", quoted(first.name), " -> ", quoted(first.detail), "\n");
    const site::LinkOutcome links = visits.links(first.detail);
    out += text::concatText("detail ", quoted(visits.lastTried()), ": ", outcomeText(links.request), "\n");
    const int count = site::linkCount(links.blocks);
    if (!links.request.failed()) {
        out += text::concatText("links found: ", std::to_string(count), " in ",
                                std::to_string(links.blocks.size()),
                                links.blocks.size() == 1 ? " block\n" : " blocks\n");
    }
    if (!writeAll(out)) return kExitFailure;
    if (links.request.failed()) return kExitFailure;
    return count > 0 ? kExitResults : kExitNothingFound;
}

const char* environmentValue(const char* name) { return std::getenv(name); }

// `sites`: one tab-separated line per definition: id, name, origin, path, and
// what it replaces, or why it is not used.
int runSites() {
    std::string out;
    for (const site::CatalogueEntry& entry : site::listSites(site::siteFolders(environmentValue))) {
        out += text::concatText(entry.id, "\t", entry.name, "\t", site::originName(entry.origin), "\t",
                                entry.path);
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
        const std::string refusal = site::prepareSite(*loaded.site)->fastWalkRefusal();
        if (!refusal.empty()) {
            out += text::concatText(options.word, ": note: the fast walk does not take these markers (",
                                    refusal, "); the reference rules read the page\n");
        }
        out +=
            text::concatText(options.word, ": valid: site '", loaded.site->id, "' (", loaded.site->name,
                             "), ", std::to_string(warnings), warnings == 1 ? " warning\n" : " warnings\n");
    } else {
        out += text::concatText(options.word, ": invalid: ", std::to_string(errors),
                                errors == 1 ? " error, " : " errors, ", std::to_string(warnings),
                                warnings == 1 ? " warning\n" : " warnings\n");
    }
    if (!writeAll(out)) return kExitFailure;
    return loaded.site ? kExitResults : kExitSiteInvalid;
}

// The command line's --site, checked before anything is sent; an unusable
// one from the settings file or environment is told and the built-in site
// stays.
std::optional<std::string> commandLineSite(const settings::CommandLineSettings& settings) {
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
        return settings::loadSettings(
            options.settings, [](const char* name) { return std::getenv(name); },
            [](const std::string& message) { printError(message); });
    };
    switch (options.command) {
        case cli::Command::Help: return finish(cli::usageText(), true, {});
        case cli::Command::Version:
            return finish(text::concatText("lumvar-cli 1.0 (", settings::kBuildDate, ")\n"), true, {});
        case cli::Command::SiteValidate: return runSiteValidate(options);
        case cli::Command::Sites:
        case cli::Command::SiteCheck:
        case cli::Command::Search:
        case cli::Command::Links:
        case cli::Command::Send: break;
    }
    const site::SiteFolders siteFolders = site::siteFolders(environmentValue);
    if (const auto wanted = commandLineSite(options.settings)) {
        if (auto problem = site::siteSettingProblem(*wanted, siteFolders)) {
            printError("--site " + *wanted + ": " + *problem + " (see lumvar-cli --help)");
            return kExitFailure;
        }
    }
    settings::Settings loaded = settings();
    if (options.command == cli::Command::Sites) return runSites();
    if (!loaded.site.empty() && !commandLineSite(options.settings)) {
        if (auto problem = site::siteSettingProblem(loaded.site, siteFolders)) {
            printError("site " + loaded.site + ": " + *problem + "; the built-in site is used");
            loaded.site.clear();
        }
    }
    // `site check ID|FILE` names its site itself.
    std::string wanted = commandLineSite(options.settings).value_or(loaded.site);
    if (options.command == cli::Command::SiteCheck && !options.word.empty()) wanted = options.word;
    std::shared_ptr<const site::SiteScraper> chosen;
    if (!wanted.empty()) {
        site::LoadedSite resolved = site::resolveSite(wanted, siteFolders);
        if (!resolved.site) {
            const std::string problem =
                resolved.diagnostics.empty() ? "no definition" : resolved.diagnostics[0].text();
            printError(wanted + ": " + problem);
            return kExitFailure;
        }
        if (resolved.site->id != site::kBuiltInSiteId) chosen = site::prepareSite(std::move(*resolved.site));
    }
    std::vector<std::string> addresses;
    if (options.base && chosen) addresses.push_back(siteAddressOf(text::utf8ToGbk(*options.base)));
    // One session for the run: the settings file's fetch and the page share
    // its cookies.
    net::Session session(settings::pageTransport(loaded), settings::fileTransport(loaded));
    if (options.command == cli::Command::SiteCheck) {
        if (chosen) return runSiteCheck(session, options, *chosen, addresses);
        // The built-in site at the search address in use.
        return runSiteCheck(session, options, site::SiteScraper::builtIn(),
                            {siteAddressOf(searchBase(session, options, loaded))});
    }
    if (chosen) {
        const ChosenSite site{chosen, addresses};
        switch (options.command) {
            case cli::Command::Search: return runSiteSearch(session, options, site);
            case cli::Command::Links: return runSiteLinks(session, options, loaded, site);
            case cli::Command::Send: return runSiteSend(session, options, loaded, site);
            default: break;
        }
        return kExitFailure;
    }
    switch (options.command) {
        case cli::Command::Search: return runSearch(session, options, loaded);
        case cli::Command::Links: return runLinks(session, options, loaded);
        case cli::Command::Send: return runSend(session, options, loaded);
        default: break;
    }
    return kExitFailure;
}
