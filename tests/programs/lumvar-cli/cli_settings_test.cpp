// lumvar-cli's run-time settings on the wire: the proxy every request goes
// through, the deadlines of pages and of the maker's settings file, IPv6
// literals wherever an address is taken, and addresses refused before
// sending. Run as a process against the demo site and raw servers on loopback.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/programs/lumvar-cli/cli_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/raw_server.h"
#include "tests/support/recording_proxy.h"
#include "tests/support/settings_fixtures.h"
#include "programs/demo_site/demo_site.h"

namespace {

using lumvar::demo::DemoSite;
using lumvar::test::RawServer;
using lumvar::test::RecordingProxy;
using lumvar::testing::ChildOutcome;

using lumvar::testing::runCli;

std::string hostOf(int port) { return "127.0.0.1:" + std::to_string(port); }

// 星河 as the search posts it.
constexpr std::string_view kStarwatchKeyword = "%D0%C7%BA%D3";

// Every request of a search and of a link listing (the maker's settings file
// first, for the search address) reaches the proxy in absolute form, whichever
// source names it; without a proxy setting, http_proxy does; "none" overrides
// http_proxy.
TEST(CliProxyTest, EveryRequestGoesThroughTheProxyFromEverySource) {
    DemoSite site;
    const std::string maker = hostOf(site.makerPort());
    struct Case {
        const char* name;
        std::vector<std::string> options;  // besides --maker-host
        std::vector<std::string> environment;
        std::string config;  // the settings file's text; empty: none given
        bool proxied;
    };
    RecordingProxy proxy;
    const lumvar::test::TempConfig config("[lumvar]\nproxy = " + proxy.address() + "\n");
    const Case cases[] = {
        {"--proxy", {"--proxy", proxy.address()}, {}, "", true},
        {"--proxy host:port", {"--proxy=" + hostOf(proxy.port())}, {}, "", true},
        {"LUMVAR_PROXY", {}, {"LUMVAR_PROXY=" + proxy.address()}, "", true},
        {"proxy = in the settings file", {"--config", config.path()}, {}, "", true},
        {"http_proxy without a setting", {}, {"http_proxy=" + proxy.address()}, "", true},
        {"none over http_proxy", {"--proxy", "none"}, {"http_proxy=" + proxy.address()}, "", false},
    };
    std::size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> search = {"search", "星河", "--maker-host", maker};
        search.insert(search.end(), c.options.begin(), c.options.end());
        const ChildOutcome found = runCli(search, c.environment);
        EXPECT_EQ(found.status, 0) << found.err;
        EXPECT_EQ(found.out.substr(0, 2), "1\t") << found.out;

        std::vector<std::string> links = {"links", "/movie/21", "--links-only", "--maker-host", maker};
        links.insert(links.end(), c.options.begin(), c.options.end());
        const ChildOutcome listed = runCli(links, c.environment);
        EXPECT_EQ(listed.status, 0) << listed.err;
        EXPECT_EQ(listed.out.substr(0, 10), "thunder://") << listed.out;

        const std::vector<std::string> lines = proxy.requestLines();
        const std::vector<std::string> fresh(lines.begin() + static_cast<long>(seen), lines.end());
        seen = lines.size();
        const std::string origin = "http://" + maker;
        const std::vector<std::string> expected =
            c.proxied ? std::vector<std::string>{"GET " + origin + "/tulvex/dizhi.html HTTP/1.0",
                                                 "POST " + origin + "/search.asp?keyword=" +
                                                     std::string(kStarwatchKeyword) + " HTTP/1.1",
                                                 "GET " + origin + "/tulvex/dizhi.html HTTP/1.0",
                                                 "GET " + origin + "/movie/21 HTTP/1.1"}
                      : std::vector<std::string>{};
        EXPECT_EQ(fresh, expected);
    }
}

// A proxy the settings take but nobody answers on: the request fails as no
// reply (exit 2), it is not refused as an invalid proxy, for every scheme.
TEST(CliProxyTest, EverySchemeTheSettingsTakeIsTriedNotRefused) {
    const int nobody = lumvar::test::refusedPort();
    for (const char* scheme : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"}) {
        SCOPED_TRACE(scheme);
        const std::string proxy = std::string(scheme) + "://" + hostOf(nobody);
        const ChildOutcome run =
            runCli({"search", "x", "--base", "http://127.0.0.1:1/s?k=", "--proxy", proxy});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.find("invalid"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("no reply from"), std::string::npos) << run.err;
    }
}

// Each SOCKS version carries the search and the detail page to the site.
TEST(CliProxyTest, SocksProxiesCarryEveryRequest) {
    DemoSite site;
    lumvar::test::RecordingSocksProxy proxy;
    const std::string target = hostOf(site.makerPort());
    std::size_t seen = 0;
    for (const char* scheme : {"socks4", "socks4a", "socks5", "socks5h"}) {
        SCOPED_TRACE(scheme);
        const std::string address = std::string(scheme) + "://" + hostOf(proxy.port());
        const ChildOutcome search =
            runCli({"search", "星河", "--base", site.searchBaseUrl(), "--proxy", address});
        EXPECT_EQ(search.status, 0) << search.err;
        EXPECT_EQ(search.out.substr(0, 2), "1\t") << search.out;
        const ChildOutcome links = runCli({"links", "--links-only", site.detailUrl(21), "--proxy", address});
        EXPECT_EQ(links.status, 0) << links.err;
        EXPECT_EQ(links.out.substr(0, 10), "thunder://") << links.out;
        const std::vector<std::string> targets = proxy.targets();
        EXPECT_EQ(std::vector<std::string>(targets.begin() + static_cast<long>(seen), targets.end()),
                  (std::vector<std::string>{target, target}));
        seen = targets.size();
    }
}

// page-timeout bounds a page that drips without end (exit 2, timed out);
// file-timeout bounds the maker's settings file, after which the search goes
// to the built-in address as for an empty file.
TEST(CliTimeoutTest, PagesAndTheSettingsFileEndAtTheirDeadlines) {
    using Clock = std::chrono::steady_clock;
    const auto secondsSince = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    RawServer page(lumvar::test::dripping());
    const Case pages[] = {
        {"search", {"search", "x", "--base", page.url("/s?k="), "--page-timeout", "1"}},
        {"links", {"links", page.url("/movie/1"), "--page-timeout=1"}},
    };
    for (const Case& c : pages) {
        SCOPED_TRACE(c.name);
        const Clock::time_point start = Clock::now();
        const ChildOutcome run = runCli(c.args);
        const double took = secondsSince(start);
        EXPECT_GE(took, 1.0);
        EXPECT_LT(took, 10.0);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind("lumvar-cli: timed out waiting for http://127.0.0.1:", 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }

    DemoSite site;
    RawServer maker(lumvar::test::dripping());
    const Clock::time_point start = Clock::now();
    const ChildOutcome run = runCli({"search", "星河", "--maker-host", hostOf(maker.port()), "--site-host",
                                     hostOf(site.makerPort()), "--file-timeout", "1"});
    const double took = secondsSince(start);
    EXPECT_GE(took, 1.0);
    EXPECT_LT(took, 10.0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 2), "1\t") << run.out;
    EXPECT_EQ(site.searchCount(), 1);
}

// Where an address is taken, an IPv6 literal works: the site host, the maker
// host, --base and a detail address. The demo site listens on 127.0.0.1; a
// forwarder on [::1] stands in front of it.
TEST(CliAddressTest, Ipv6LiteralsWorkEverywhere) {
    DemoSite site;
    RawServer front(RawServer::OnIpv6{}, lumvar::test::forwardingTo(site.makerPort()));
    if (!front.listening()) GTEST_SKIP() << "no IPv6 loopback here";
    RawServer emptyMaker(lumvar::test::replyWith(lumvar::test::okReply("")));
    const std::string v6 = "[::1]:" + std::to_string(front.port());
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string firstLine;
    };
    const Case cases[] = {
        {"--site-host",
         {"search", "星河", "--maker-host", hostOf(emptyMaker.port()), "--site-host", v6},
         "1\t"},
        {"--maker-host", {"search", "星河", "--maker-host", v6}, "1\t"},
        {"--base", {"search", "星河", "--base", "http://" + v6 + "/search.asp?keyword="}, "1\t"},
        {"detail address", {"links", "--links-only", "http://" + v6 + "/movie/21"}, "thunder://"},
        {"relative detail on an IPv6 base",
         {"links", "--links-only", "/movie/21", "--base", "http://" + v6 + "/search.asp?keyword="},
         "thunder://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome run = runCli(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.substr(0, c.firstLine.size()), c.firstLine) << run.out;
    }
}

// An address refused before anything is sent says so: "invalid address",
// never "no reply from".
TEST(CliAddressTest, AnAddressRefusedBeforeSendingIsAnInvalidAddress) {
    RawServer site(lumvar::test::replyWith(lumvar::test::okReply("")));
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"odd bytes in the host", {"search", "x", "--base", "http://films\x01.example/s?k="}},
        {"a space in the host", {"links", "http://films example/movie/1"}},
        {"a keyword too long to send", {"search", std::string(70 * 1024, 'k'), "--base", site.url("/s?k=")}},
        {"a port that is no number", {"links", "http://127.0.0.1:8o/movie/1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome run = runCli(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind("lumvar-cli: invalid address ", 0), 0u) << run.err;
        EXPECT_LE(run.err.size(), 300u);
    }
    EXPECT_EQ(site.connectionCount(), 0);
}

}  // namespace
