// lumvar-demo-site: serves the demo film site on loopback until SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <pthread.h>

#include "core/text/ascii.h"
#include "programs/demo_site/demo_site.h"

namespace {

// Must stay a plain string literal: main() passes data() to fputs, which relies on the terminating
// zero.
constexpr std::string_view kUsage =
    "Usage: lumvar-demo-site [options]\n"
    "Serves Lumvar's demo film site on 127.0.0.1 until interrupted.\n"
    "\n"
    "  --maker-port N        settings file, home page, search and detail pages\n"
    "                        (default 18080; 0 takes any free port)\n"
    "  --update-port N       version file (default 18081; 0 takes any free port)\n"
    "  --version-date DATE   the published version date, 8 digits YYYYMMDD\n"
    "                        (default 20160610, the build's own: no update prompt)\n"
    "  --search-delay-ms N   wait N ms before answering each search (default 0)\n"
    "  --help                show this text\n";

struct Options {
    int makerPort = lumvar::demo::kDefaultMakerPort;
    int updatePort = lumvar::demo::kDefaultUpdatePort;
    lumvar::demo::DemoSiteOptions site;
    bool help = false;
};

// Accepts digits only, so signs and spaces are refused. The limit of 9 characters keeps the value
// at 999999999 or less, which fits an int without an overflow check; it also refuses longer
// zero-padded numbers.
std::optional<int> parseNumber(std::string_view text, int max) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!lumvar::text::ascii::isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

// Checks the shape only, not the calendar: 99999999 passes.
bool isDate(std::string_view text) {
    if (text.size() != 8) return false;
    for (char c : text) {
        if (!lumvar::text::ascii::isDigit(c)) return false;
    }
    return true;
}

// Accepts "--name value" and "--name=value". On a bad argument, says why on
// stderr and gives nothing.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    // A repeated option overwrites its earlier value, and --help does not end the loop, so a bad
    // argument after it is still reported.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string_view> value;
        // Splits at the first '='. "--maker-port=" gives a value that is present but empty, which
        // parseNumber() refuses, unlike a missing value, which is looked for in the next argument.
        // The views point into argv and copy nothing.
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // "--help=x" has a value, so it falls through to the unknown option message.
        if (arg == "--help" && !value) {
            options.help = true;
            continue;
        }
        if (arg != "--maker-port" && arg != "--update-port" && arg != "--version-date" &&
            arg != "--search-delay-ms") {
            std::fprintf(stderr, "lumvar-demo-site: unknown option %s\n", argv[i]);
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 == argc) {
                std::fprintf(stderr, "lumvar-demo-site: %s needs a value\n", argv[i]);
                return std::nullopt;
            }
            // Takes the next argument whatever it looks like: in "--maker-port --help" the port's
            // value is "--help", which is then refused as a bad value.
            value = argv[++i];
        }
        bool good = true;
        if (arg == "--version-date") {
            good = isDate(*value);
            if (good) options.site.versionDate = std::string(*value);
        } else if (arg == "--search-delay-ms") {
            const auto ms = parseNumber(*value, 600'000);
            good = ms.has_value();
            if (good) options.site.searchDelayMs = *ms;
        } else {
            // 0 passes and asks for any free port.
            const auto port = parseNumber(*value, 65535);
            good = port.has_value();
            if (good) (arg == "--maker-port" ? options.makerPort : options.updatePort) = *port;
        }
        if (!good) {
            // The lengths are passed because a view need not end at a zero byte: for
            // "--maker-port=x" the name stops at the '=' inside the argument.
            std::fprintf(stderr, "lumvar-demo-site: bad value for %.*s: %.*s\n", static_cast<int>(arg.size()),
                         arg.data(), static_cast<int>(value->size()), value->data());
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace

// Exit codes: 0 after --help or a stop by signal, 1 when the site cannot start, 2 for bad
// arguments.
int main(int argc, char** argv) {
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::fputs("Try 'lumvar-demo-site --help'.\n", stderr);
        return 2;
    }
    if (options->help) {
        std::fputs(kUsage.data(), stdout);
        return 0;
    }

    // Blocked before the server threads exist, so they inherit the mask and the
    // signals wait for sigwait below instead of killing the process mid-reply.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        // Both servers are already answering once the constructor returns, and the addresses
        // printed below carry the real ports even when 0 was asked for.
        lumvar::demo::DemoSite site(options->site, options->makerPort, options->updatePort);
        std::printf("lumvar-demo-site: film site and settings on %s (search address %s)\n",
                    site.makerUrl().c_str(), site.searchBaseUrl().c_str());
        std::printf("lumvar-demo-site: update server on %s (version date %s)\n", site.updateUrl().c_str(),
                    options->site.versionDate.c_str());
        // When stdout is a pipe or a file it is buffered, and the program now blocks; without the
        // flush a reader waiting for the addresses would see nothing.
        std::fflush(stdout);
        int signal = 0;
        // Also returns for a signal that arrived during startup, as a blocked signal stays
        // pending. Leaving the try block then destroys the site, which stops its servers.
        sigwait(&stopSignals, &signal);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumvar-demo-site: %s\n", e.what());
        return 1;
    }
    return 0;
}
