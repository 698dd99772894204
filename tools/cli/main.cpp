// lumvar-cli: the search and the link collection from a terminal, on the same
// request routine and scraping rules as the window. See cli_args.h for the
// command line and cli_output.h for what is printed.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/settings.h"
#include "app/startup_rules.h"
#include "links/detail_rules.h"
#include "net/http_request.h"
#include "net/plain_fetch.h"
#include "net/url_parts.h"
#include "search/search_rules.h"
#include "text/codepage.h"
#include "text/text_ops.h"
#include "tools/cli/cli_args.h"
#include "tools/cli/cli_output.h"

namespace {

using namespace lumvar;

constexpr int kExitResults = 0;
constexpr int kExitNothingFound = 1;
constexpr int kExitFailure = 2;

void printError(std::string_view text) {
    std::fprintf(stderr, "lumvar-cli: %.*s\n", static_cast<int>(text.size()), text.data());
}

// Prints `out`; a failed write counts as a failure, so a full disk is not
// reported as success.
int finish(const std::string& out, bool found, std::string_view nothingFound) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) {
        printError("cannot write the output");
        return kExitFailure;
    }
    if (found) return kExitResults;
    printError(nothingFound);
    return kExitNothingFound;
}

// The reply body; nothing when no reply arrived. An empty page and a refused
// connection both give an empty body: only the raw header block, which holds
// a status line whenever a reply came, tells them apart.
std::optional<Bytes> request(std::string_view address, net::Method method) {
    HttpRequestOptions options;
    options.method = method;
    Bytes body = sendHttpRequest(address, options);
    if (!options.rawHeaders.starts_with("HTTP/")) {
        printError("no reply from " + gbkToUtf8(address));
        return std::nullopt;
    }
    return body;
}

// --base when given; otherwise the maker's settings file, with the built-in
// default when it cannot be read, as at the window's start.
std::string searchBase(const cli::CliOptions& options, const Settings& settings) {
    if (options.base) return utf8ToGbk(*options.base);
    const StartupAddresses addresses = startupAddresses(settings);
    return searchBaseFromSettings(fetchUrlBytes(addresses.settingsUrl), addresses.defaultSearchBase);
}

int runSearch(const cli::CliOptions& options, const Settings& settings) {
    // The window's request: the keyword's GBK bytes, percent-encoded, posted.
    const std::string keyword = urlEncode(utf8ToGbk(options.word), true, false);
    const std::string address = concatText(searchBase(options, settings), keyword);
    const std::optional<Bytes> reply = request(address, net::Method::Post);
    if (!reply) return kExitFailure;

    const SearchPage page = scrapeSearchPage(bytesToText(*reply));
    const std::string out = options.json ? cli::searchJson(page) : cli::searchTsv(page);
    return finish(out, !page.rows.empty(), "nothing found");
}

int runLinks(const cli::CliOptions& options, const Settings& settings) {
    std::string address = utf8ToGbk(options.word);
    // Only a site-relative address needs the search page's host.
    if (address.starts_with('/')) address = resolveSiteRelative(address, searchBase(options, settings));
    const std::optional<Bytes> reply = request(address, net::Method::Get);
    if (!reply) return kExitFailure;

    const std::vector<DownloadBlock> blocks = scrapeDetailPage(bytesToText(*reply));
    std::string out;
    if (options.json) {
        out = cli::linksJson(blocks);
    } else if (options.linksOnly) {
        out = cli::linksOnly(blocks);
    } else {
        out = cli::linksTsv(blocks);
    }
    return finish(out, cli::linkCount(blocks) > 0, "no download links found");
}

}  // namespace

int main(int argc, char** argv) {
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
    }
    return kExitFailure;
}
