// End to end: `lumvar-cli search` against a generated search page served on
// loopback, beside `curl` fetching the same page in the same run. Each run is
// a fresh process, as a user starts it; the two alternate so that load on the
// machine falls on both alike. The server is a child process (its work is not
// in either figure) and serves the page from memory.
//
//   lumvar_e2e_bench [--runs N] [--megabytes M] [--cli PATH] [--curl PATH]
//   lumvar_e2e_bench --serve SECONDS   (only serves the page, for a profiler)
//
// Prints the best and the median wall time of each and the ratio of the
// medians, and, to show what the web layer's own share is, the same page
// fetched in this process by net::requestPage (the CLI's request). Exits 1
// when the CLI does not list every row of the page.
#include <fcntl.h>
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
#include <vector>

#include "bench/gui/forked_server.h"
#include "bench/scrape/site_pages.h"
#include "net/request.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int runs = 11;
    std::size_t megabytes = 10;
    std::string cli = LUMVAR_CLI_EXE;
    std::string curl = LUMVAR_CURL_EXE;
    int serveSeconds = 0;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--runs") options.runs = std::max(1, std::atoi(value.c_str()));
        else if (name == "--megabytes") options.megabytes = static_cast<std::size_t>(std::max(1, std::atoi(value.c_str())));
        else if (name == "--cli") options.cli = value;
        else if (name == "--curl") options.curl = value;
        else if (name == "--serve") options.serveSeconds = std::atoi(value.c_str());
    }
    return options;
}

// Runs `argv` with its standard output into `outPath`; the exit status and the
// wall time from spawn to reaped exit.
struct Run {
    int status = -1;
    double seconds = 0;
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
        ::waitpid(child, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    const lumvar::bench::GeneratedSearchPage page =
        lumvar::bench::generateSearchPage(options.megabytes << 20);
    // Forks: before anything else starts a thread.
    lumvar::bench::ForkedServer server({{"/search.asp", page.html, std::chrono::milliseconds(0)}});
    if (!server.running()) {
        std::fprintf(stderr, "lumvar_e2e_bench: the page server did not start\n");
        return 1;
    }
    const std::string base = server.url("/search.asp?keyword=");
    if (options.serveSeconds > 0) {
        std::printf("%s\n", base.c_str());
        std::fflush(stdout);
        ::sleep(static_cast<unsigned>(options.serveSeconds));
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
        std::fprintf(stderr, "lumvar_e2e_bench: lumvar-cli exited %d listing %zu of %zu rows\n", checked.status,
                     listed, page.rows.size());
        return 1;
    }

    std::vector<double> cliTimes;
    std::vector<double> curlTimes;
    std::vector<double> requestTimes;
    lumvar::net::Transport direct = lumvar::net::pageTransport();
    direct.proxy.mode = lumvar::net::ProxySetting::Mode::Direct;
    for (int i = 0; i < options.runs; ++i) {
        const auto start = Clock::now();
        const lumvar::net::Reply reply = lumvar::net::requestPage(base + "film", lumvar::net::Method::Post, direct);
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
        curlTimes.push_back(viaCurl.seconds);
        cliTimes.push_back(viaCli.seconds);
    }
    const double cliMedian = median(cliTimes);
    const double curlMedian = median(curlTimes);
    std::printf("page: %zu bytes, %zu rows; %d runs each\n", page.html.size(), page.rows.size(), options.runs);
    std::printf("%-28s best %8.2f ms  median %8.2f ms\n", "curl -s -o /dev/null",
                *std::min_element(curlTimes.begin(), curlTimes.end()) * 1e3, curlMedian * 1e3);
    std::printf("%-28s best %8.2f ms  median %8.2f ms\n", "lumvar-cli search",
                *std::min_element(cliTimes.begin(), cliTimes.end()) * 1e3, cliMedian * 1e3);
    std::printf("lumvar-cli / curl (medians): %.2f\n", cliMedian / curlMedian);
    std::printf("%-28s best %8.2f ms  median %8.2f ms\n", "net::requestPage in process",
                *std::min_element(requestTimes.begin(), requestTimes.end()) * 1e3, median(requestTimes) * 1e3);
    std::printf("BeautifulSoup+lxml on the same page from memory: bench/compare/compare.py (search-10m)\n");
    return 0;
}
