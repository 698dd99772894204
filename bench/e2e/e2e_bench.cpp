// End to end: `lumvar-cli search` against a generated search page served on
// loopback, beside `curl` fetching the same page in the same run. Each run is
// a fresh process, as a user starts it; the two alternate so that load on the
// machine falls on both alike. The server is a child process (its work is not
// in either figure) and serves the page from memory.
//
//   lumvar_e2e_bench [--runs N] [--megabytes M] [--cli PATH] [--curl PATH]
//                    [--memory-megabytes A,B,...]
//   lumvar_e2e_bench [--markup other] --serve SECONDS
//                    (only serves the page, for a profiler; prints its address)
//   lumvar_e2e_bench --markup other [--cli-site FILE|none] [--runs N] [--megabytes M]
//
// With `--markup other` the page is written in another site's markup
// (bench/scrape/site_pages.h, otherMarkupSite: a GET search, GB18030) and the
// timing compares curl's GET with that site's whole search flow in this
// process (fetchSearch with the prepared site: request, conversion to GBK,
// scrape) and with `lumvar-cli search --site FILE --base SERVER` (FILE:
// bench/scrape/other_markup.toml unless given; "none" leaves the CLI out). The
// memory runs are skipped.
//
// Prints the best and the median wall time of each and the ratio of the
// medians, the CPU time (user + system) of each, and, to show what the web
// layer's own share is, the same page fetched in this process by
// Session::requestPage (the CLI's request). Exits 1 when the CLI does not list
// every row of the page.
//
// Then memory: the peak resident size (ru_maxrss) of `lumvar-cli search`,
// `lumvar-cli links` and `lumvar-cli links --json` on a page of each size in --memory-megabytes (default
// 10,64; a megabyte is 10^6 bytes here, so 64 stays under the 64 MiB cap)
// beside the same command on a tiny page (the resting size), and what the
// page cost beyond that as a multiple of its size (goal: about 2 at most).
#include <fcntl.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/gui/forked_server.h"
#include "bench/scrape/site_pages.h"
#include "core/net/request.h"
#include "core/net/session.h"
#include "core/site/search_flow.h"
#include "core/site/site_request.h"
#include "core/site/site_scraper.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int runs = 11;
    std::size_t megabytes = 10;
    std::string cli = LUMVAR_CLI_EXE;
    std::string curl = LUMVAR_CURL_EXE;
    int serveSeconds = 0;
    std::vector<std::size_t> memoryMegabytes = {10, 64};
    std::string markup = "builtin";  // or "other"
    std::string cliSite =
        lumvar::bench::kOtherMarkupSiteFile;  // for lumvar-cli search --site; "none": no CLI run
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--runs")
            options.runs = std::max(1, std::atoi(value.c_str()));
        else if (name == "--megabytes")
            options.megabytes = static_cast<std::size_t>(std::max(1, std::atoi(value.c_str())));
        else if (name == "--cli")
            options.cli = value;
        else if (name == "--curl")
            options.curl = value;
        else if (name == "--serve")
            options.serveSeconds = std::atoi(value.c_str());
        else if (name == "--markup")
            options.markup = value;
        else if (name == "--cli-site")
            options.cliSite = value;
        else if (name == "--memory-megabytes") {
            options.memoryMegabytes.clear();
            std::istringstream list(value);
            for (std::string item; std::getline(list, item, ',');) {
                if (std::atoi(item.c_str()) > 0)
                    options.memoryMegabytes.push_back(static_cast<std::size_t>(std::atoi(item.c_str())));
            }
        }
    }
    return options;
}

// Runs `argv` with its standard output into `outPath`; the exit status and the
// wall time from spawn to reaped exit.
struct Run {
    int status = -1;
    double seconds = 0;
    double cpuSeconds = 0;  // user + system
    long maxRssKiB = 0;     // peak resident size
};

Run run(const std::vector<std::string>& args, const std::string& outPath) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run result;
    const auto start = Clock::now();
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
        };
        result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        result.maxRssKiB = usage.ru_maxrss;
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::size_t linesIn(const std::string& path) {
    std::ifstream in(path);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

// The peak resident size (KiB) of a process started from this one would
// count this process's own peak too: the kernel carries it across exec. So a
// fresh, small copy of this program starts the command and reports it
// (--peak-rss-of COMMAND...).
int reportPeakRss(char** command) {
    pid_t child = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&child, command[0], &actions, nullptr, command, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return 1;
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Peak resident size of `args` in KiB, the median of `runs` runs (it barely
// moves between runs; the median drops a run disturbed by the machine).
long peakRssKiB(const std::vector<std::string>& args, int runs) {
    std::vector<std::string> viaCopy = {"/proc/self/exe", "--peak-rss-of"};
    viaCopy.insert(viaCopy.end(), args.begin(), args.end());
    char outPath[] = "/tmp/lumvar-e2e-rss-XXXXXX";
    const int outFd = ::mkstemp(outPath);
    if (outFd >= 0) ::close(outFd);
    std::vector<double> peaks;
    for (int i = 0; i < runs; ++i) {
        const Run result = run(viaCopy, outPath);
        std::ifstream in(outPath);
        long peak = 0;
        in >> peak;
        if (result.status != 0 || peak <= 0) {
            std::fprintf(stderr, "lumvar_e2e_bench: %s %s exited %d\n", args[0].c_str(), args[1].c_str(),
                         result.status);
            std::exit(1);
        }
        peaks.push_back(static_cast<double>(peak));
    }
    ::unlink(outPath);
    return static_cast<long>(median(peaks));
}

// What a page of each size costs lumvar-cli search and links beyond the same
// command on a tiny page.
void measureMemory(const Options& options) {
    struct Served {
        std::string label;
        std::size_t bytes;
        std::string searchPath;
        std::string detailPath;
    };
    std::vector<lumvar::bench::ServedRoute> routes;
    std::vector<Served> pages;
    const auto add = [&](const std::string& label, std::size_t minBytes, int minRows) {
        const std::string tag = std::to_string(pages.size());
        lumvar::bench::GeneratedSearchPage search = lumvar::bench::generateSearchPage(minBytes, minRows);
        lumvar::bench::GeneratedDetailPage detail = lumvar::bench::generateDetailPage(minBytes);
        pages.push_back({label, search.html.size(), "/search" + tag + ".asp", "/detail" + tag + ".html"});
        std::printf("%s: search page %zu bytes (%zu rows), detail page %zu bytes\n", label.c_str(),
                    search.html.size(), search.rows.size(), detail.html.size());
        routes.push_back({pages.back().searchPath, std::move(search.html), std::chrono::milliseconds(0)});
        routes.push_back({pages.back().detailPath, std::move(detail.html), std::chrono::milliseconds(0)});
    };
    add("tiny", 0, 1);
    for (const std::size_t megabytes : options.memoryMegabytes) {
        add(std::to_string(megabytes) + " MB", megabytes * 1'000'000, 0);
    }
    lumvar::bench::ForkedServer server(routes);
    if (!server.running()) {
        std::fprintf(stderr, "lumvar_e2e_bench: the page server did not start\n");
        std::exit(1);
    }
    constexpr int kRuns = 3;
    long restingSearch = 0;
    long restingLinks = 0;
    long restingJson = 0;
    std::printf("peak resident size (ru_maxrss, median of %d runs), beyond the tiny page's:\n", kRuns);
    for (const Served& page : pages) {
        const long search =
            peakRssKiB({options.cli, "search", "film", "--base", server.url(page.searchPath + "?k=")}, kRuns);
        const long links = peakRssKiB({options.cli, "links", server.url(page.detailPath)}, kRuns);
        const long json = peakRssKiB({options.cli, "links", "--json", server.url(page.detailPath)}, kRuns);
        if (page.label == "tiny") {
            restingSearch = search;
            restingLinks = links;
            restingJson = json;
        }
        const auto beyond = [&](long peak, long resting) {
            return static_cast<double>(peak - resting) * 1024.0 / static_cast<double>(page.bytes);
        };
        std::printf("  %-6s  search %8.1f MiB (%+.1f MiB, %.2f N)   links %8.1f MiB (%+.1f MiB, %.2f N)\n",
                    page.label.c_str(), search / 1024.0, (search - restingSearch) / 1024.0,
                    beyond(search, restingSearch), links / 1024.0, (links - restingLinks) / 1024.0,
                    beyond(links, restingLinks));
        std::printf("  %-6s  links --json %8.1f MiB (%+.1f MiB, %.2f N)\n", "", json / 1024.0,
                    (json - restingJson) / 1024.0, beyond(json, restingJson));
    }
}

// The timing runs; 1 when the CLI misbehaves.
int measureTimes(const Options& options) {
    const lumvar::bench::GeneratedSearchPage page =
        lumvar::bench::generateSearchPage(options.megabytes << 20);
    // Forks: before this process's own requests (libcurl) start any thread.
    lumvar::bench::ForkedServer server({{"/search.asp", page.html, std::chrono::milliseconds(0)}});
    if (!server.running()) {
        std::fprintf(stderr, "lumvar_e2e_bench: the page server did not start\n");
        return 1;
    }
    const std::string base = server.url("/search.asp?keyword=");
    // The server reports every reply it sent through a pipe; unread, the
    // reports would fill it after some hundred replies and stop the server.
    const auto dropReports = [&server](std::chrono::milliseconds wait) {
        while (server.nextSent(wait)) {}
    };
    if (options.serveSeconds > 0) {
        std::printf("%s\n", base.c_str());
        std::fflush(stdout);
        const auto end = Clock::now() + std::chrono::seconds(options.serveSeconds);
        while (Clock::now() < end) dropReports(std::chrono::milliseconds(200));
        return 0;
    }
    const std::vector<std::string> cliArgs = {options.cli, "search", "film", "--base", base};
    const std::vector<std::string> curlArgs = {options.curl, "-s", "-o", "/dev/null", base + "film"};

    // The CLI must list every row before its time means anything.
    char outPath[] = "/tmp/lumvar-e2e-XXXXXX";
    const int outFd = ::mkstemp(outPath);
    if (outFd >= 0) ::close(outFd);
    const Run checked = run(cliArgs, outPath);
    const std::size_t listed = linesIn(outPath);
    ::unlink(outPath);
    if (checked.status != 0 || listed != page.rows.size()) {
        std::fprintf(stderr, "lumvar_e2e_bench: lumvar-cli exited %d listing %zu of %zu rows\n",
                     checked.status, listed, page.rows.size());
        return 1;
    }

    std::vector<double> cliTimes;
    std::vector<double> curlTimes;
    std::vector<double> cliCpu;
    std::vector<double> curlCpu;
    std::vector<double> requestTimes;
    lumvar::net::Transport direct;
    direct.proxy.mode = lumvar::net::ProxySetting::Mode::Direct;
    lumvar::net::Session session(direct);
    for (int i = 0; i < options.runs; ++i) {
        const auto start = Clock::now();
        const lumvar::net::Reply reply = session.requestPage(base + "film", lumvar::net::Method::Post);
        requestTimes.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (reply.body.size() != page.html.size()) {
            std::fprintf(stderr, "lumvar_e2e_bench: requestPage got %zu bytes\n", reply.body.size());
            return 1;
        }
        const Run viaCurl = run(curlArgs, "/dev/null");
        const Run viaCli = run(cliArgs, "/dev/null");
        if (viaCurl.status != 0 || viaCli.status != 0) {
            std::fprintf(stderr, "lumvar_e2e_bench: a run failed (curl %d, lumvar-cli %d)\n", viaCurl.status,
                         viaCli.status);
            return 1;
        }
        dropReports(std::chrono::milliseconds(0));
        curlTimes.push_back(viaCurl.seconds);
        cliTimes.push_back(viaCli.seconds);
        curlCpu.push_back(viaCurl.cpuSeconds);
        cliCpu.push_back(viaCli.cpuSeconds);
    }
    const double cliMedian = median(cliTimes);
    const double curlMedian = median(curlTimes);
    std::printf("page: %zu bytes, %zu rows; %d runs each\n", page.html.size(), page.rows.size(),
                options.runs);
    std::printf("%-28s best %8.2f ms  median %8.2f ms\n", "curl -s -o /dev/null",
                *std::min_element(curlTimes.begin(), curlTimes.end()) * 1e3, curlMedian * 1e3);
    std::printf("%-28s best %8.2f ms  median %8.2f ms\n", "lumvar-cli search",
                *std::min_element(cliTimes.begin(), cliTimes.end()) * 1e3, cliMedian * 1e3);
    std::printf("lumvar-cli / curl (medians): %.2f\n", cliMedian / curlMedian);
    std::printf("CPU time (user + system), medians: curl %.2f ms, lumvar-cli %.2f ms (%.2f times curl's)\n",
                median(curlCpu) * 1e3, median(cliCpu) * 1e3, median(cliCpu) / median(curlCpu));
    std::printf("%-28s best %8.2f ms  median %8.2f ms\n", "Session::requestPage in process",
                *std::min_element(requestTimes.begin(), requestTimes.end()) * 1e3,
                median(requestTimes) * 1e3);
    std::printf("BeautifulSoup+lxml on the same page from memory: bench/compare/compare.py (search-10m)\n");
    return 0;
}

// The timing runs for a site of another markup; 1 when a run misbehaves.
int measureOtherMarkup(const Options& options) {
    const lumvar::site::SiteScraper site(lumvar::bench::otherMarkupSite());
    const lumvar::bench::GeneratedSearchPage page = lumvar::bench::generateSiteSearchPage(
        site.definition(), lumvar::bench::kOtherSiteOrder, options.megabytes << 20);
    lumvar::bench::ForkedServer server({{"/s", page.html, std::chrono::milliseconds(0)}});
    if (!server.running()) {
        std::fprintf(stderr, "lumvar_e2e_bench: the page server did not start\n");
        return 1;
    }
    const std::string siteAddress = server.url("");
    if (options.serveSeconds > 0) {
        std::printf("%s\n", siteAddress.c_str());
        std::fflush(stdout);
        const auto end = Clock::now() + std::chrono::seconds(options.serveSeconds);
        while (Clock::now() < end) (void)server.nextSent(std::chrono::milliseconds(200));
        return 0;
    }
    const std::string address =
        lumvar::site::searchRequestFor(site.definition(), siteAddress, "film").address;
    const std::vector<std::string> curlArgs = {options.curl, "-s", "-o", "/dev/null", address};
    const std::vector<std::string> cliArgs = {options.cli, "search",    "--site", options.cliSite,
                                              "--base",    siteAddress, "film"};
    const bool withCli = options.cliSite != "none";
    lumvar::net::Transport direct = lumvar::net::Transport{};
    direct.proxy.mode = lumvar::net::ProxySetting::Mode::Direct;
    lumvar::net::Session session(direct);
    std::vector<double> curlTimes;
    std::vector<double> flowTimes;
    std::vector<double> cliTimes;
    std::vector<double> requestTimes;
    const lumvar::net::Request request =
        lumvar::site::netRequestOf(lumvar::site::searchRequestFor(site.definition(), siteAddress, "film"));
    for (int i = 0; i < options.runs; ++i) {
        const Run viaCurl = run(curlArgs, "/dev/null");
        const auto requested = Clock::now();
        if (session.send(request).body.size() != page.html.size()) {
            std::fprintf(stderr, "lumvar_e2e_bench: the request alone got another page\n");
            return 1;
        }
        requestTimes.push_back(std::chrono::duration<double>(Clock::now() - requested).count());
        const auto start = Clock::now();
        const lumvar::site::SearchOutcome outcome =
            lumvar::site::fetchSearch(session, site, siteAddress, "film");
        flowTimes.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (viaCurl.status != 0 || outcome.request.failed() || outcome.page.rows.size() != page.rows.size()) {
            std::fprintf(stderr, "lumvar_e2e_bench: curl exited %d; the flow listed %zu of %zu rows\n",
                         viaCurl.status, outcome.page.rows.size(), page.rows.size());
            return 1;
        }
        curlTimes.push_back(viaCurl.seconds);
        if (withCli) {
            const Run viaCli = run(cliArgs, "/dev/null");
            if (viaCli.status != 0) {
                std::fprintf(stderr, "lumvar_e2e_bench: lumvar-cli search --site exited %d\n", viaCli.status);
                return 1;
            }
            cliTimes.push_back(viaCli.seconds);
        }
        while (server.nextSent(std::chrono::milliseconds(0))) {}
    }
    const auto report = [](const char* what, const std::vector<double>& times) {
        std::printf("%-36s best %8.2f ms  median %8.2f ms\n", what,
                    *std::min_element(times.begin(), times.end()) * 1e3, median(times) * 1e3);
    };
    std::printf("other markup: %zu bytes, %zu rows; %d runs each\n", page.html.size(), page.rows.size(),
                options.runs);
    report("curl -s -o /dev/null (GET)", curlTimes);
    report("the request alone, in process", requestTimes);
    report("fetchSearch with the site, in process", flowTimes);
    std::printf("in-process flow / curl (medians): %.2f\n", median(flowTimes) / median(curlTimes));
    if (withCli) {
        report("lumvar-cli search --site", cliTimes);
        std::printf("lumvar-cli / curl (medians): %.2f\n", median(cliTimes) / median(curlTimes));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string_view(argv[1]) == "--peak-rss-of") return reportPeakRss(argv + 2);
    const Options options = parse(argc, argv);
    if (options.markup == "other") return measureOtherMarkup(options);
    if (options.serveSeconds > 0) return measureTimes(options);
    // Memory first: its server forks while this process has no thread yet.
    measureMemory(options);
    std::fflush(stdout);
    return measureTimes(options);
}
