// lumvar-cli: the search and the link collection from a terminal, on the same
// flows as the window (search/search_flow.h, links/link_flow.h). See
// cli_args.h for the command line and cli_output.h for what is printed.
//
// Exit status: 0 results printed, 1 the page had none, 2 a failure (a bad
// command line, a request without a page, output that could not be written).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "app/settings.h"
#include "app/startup_rules.h"
#include "links/link_flow.h"
#include "net/request.h"
#include "search/search_flow.h"
#include "text/codepage.h"
#include "text/text_ops.h"
#include "tools/cli/cli_args.h"
#include "tools/cli/cli_output.h"

namespace {

using namespace lumvar;

constexpr int kExitResults = 0;
constexpr int kExitNothingFound = 1;
constexpr int kExitFailure = 2;

// Outside text quoted in a message is cut to this many bytes.
constexpr std::size_t kQuoteLimit = 200;

void printError(std::string_view text) {
    std::fprintf(stderr, "lumvar-cli: %.*s\n", static_cast<int>(text.size()), text.data());
}

// An address (GBK) as a message quotes it: UTF-8, control bytes escaped, at
// most kQuoteLimit bytes of it.
std::string quoted(std::string_view gbk) {
    const bool cut = gbk.size() > kQuoteLimit;
    std::string text = cli::escapedField(gbkToUtf8(gbk.substr(0, kQuoteLimit)));
    return cut ? text + "..." : text;
}

// Standard output with every write checked. close() flushes and closes it and
// is false, with the reason on stderr, when any of that failed (a full disk, a
// closed pipe), so a partial output is never reported as success.
class CheckedStdout {
public:
    bool write(std::string_view bytes) { return check(std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size()); }
    bool close() {
        check(std::fflush(stdout) == 0);
        check(std::fclose(stdout) == 0);
        if (m_ok) return true;
        printError(std::string("cannot write the output: ") + std::strerror(m_error));
        return false;
    }

private:
    bool check(bool done) {
        if (!done && m_ok) m_error = errno;
        m_ok = m_ok && done;
        return m_ok;
    }

    bool m_ok = true;
    int m_error = 0;
};

bool writeAll(const std::string& out) {
    CheckedStdout output;
    output.write(out);
    return output.close();
}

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

int runSearch(const cli::CliOptions& options, const Settings& settings) {
    const std::string address = searchAddress(searchBase(options, settings), utf8ToGbk(options.word));
    const SearchOutcome outcome = fetchSearch(address, pageTransport(settings));
    if (outcome.request.failed()) return failed(options, outcome.request, address);

    // Written as it is built, in large blocks: the whole text is never held.
    CheckedStdout output;
    const cli::BlockSink toStdout = [&output](std::string_view block) { return output.write(block); };
    (void)(options.json ? cli::writeSearchJson(outcome.page, toStdout) : cli::writeSearchTsv(outcome.page, toStdout));
    return finishWritten(output.close(), !outcome.page.rows.empty(), "nothing found");
}

int runLinks(const cli::CliOptions& options, const Settings& settings) {
    const std::string detail = utf8ToGbk(options.word);
    // Only a site-relative address needs the search address (and so perhaps
    // the settings file).
    const std::string address =
        isSiteRelative(detail) ? resolveDetailAddress(detail, searchBase(options, settings)) : detail;
    const LinkOutcome outcome = fetchLinks(address, pageTransport(settings));
    if (outcome.request.failed()) return failed(options, outcome.request, address);

    std::string out;
    if (options.json) {
        out = cli::linksJson(outcome.blocks);
    } else if (options.linksOnly) {
        out = cli::linksOnly(outcome.blocks);
    } else {
        out = cli::linksTsv(outcome.blocks);
    }
    return finish(out, linkCount(outcome.blocks) > 0, "no download links found");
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
