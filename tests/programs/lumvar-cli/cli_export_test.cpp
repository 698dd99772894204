// lumvar-cli links --unique and --format, and send spreading one page's links
// over several targets by kind (a real aria2c and transmission-daemon on
// loopback).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/programs/lumvar-cli/cli_test_support.h"
#include "tests/support/aria2_process.h"
#include "tests/support/torrent_client_process.h"

namespace {

using lumvar::test::RawServer;
using lumvar::testing::Aria2Process;
using lumvar::testing::detailPage;
using lumvar::testing::replyWith;
using lumvar::testing::runCli;
using lumvar::testing::TempFile;
using lumvar::testing::TorrentClientProcess;
using Outcome = lumvar::testing::ChildOutcome;

const std::string kHex = "5BB6A28FE4763F2D40344A8DAA7ABE8ABB705875";
const std::string kMagnet = "magnet:?xt=urn:btih:" + kHex + "&dn=a";
const std::string kMagnet32 = "magnet:?xt=urn:btih:LO3KFD7EOY7S2QBUJKG2U6V6RK5XAWDV";
const std::string kEd2k = "ed2k://|file|a.mkv|1|5BB6A28FE4763F2D40344A8DAA7ABE8A|/";
const std::string kHttp = "http://127.0.0.1:9/a.mkv";
const std::string kThunderHttp = "thunder://QUFodHRwOi8vMTI3LjAuMC4xOjkvYS5ta3ZaWg==";  // around kHttp

// A page listing one film three ways and a magnet twice (hex, base32), the
// titles GBK ("电影").
std::string duplicatesPage() {
    return detailPage({{kHttp, "\xB5\xE7\xD3\xB0 A"},
                       {kMagnet, "magnet"},
                       {kThunderHttp, "thunder A"},
                       {kMagnet32, "magnet again"},
                       {"HTTP://127.0.0.1:9/a.mkv", "A again"},
                       {kEd2k, "../ed2k"},
                       {"file:///etc/passwd", "local"}});
}

TEST(CliLinksUnique, EachDownloadOnceInEveryOutput) {
    RawServer server(replyWith(duplicatesPage()));
    const std::string address = server.url("/d");
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string out;
        std::string err;
    } cases[] = {
        {"rows",
         {"--unique"},
         "1\t电影 A\t" + kHttp + "\n2\tmagnet\t" + kMagnet + "\n3\t../ed2k\t" + kEd2k +
             "\n4\tlocal\tfile:///etc/passwd\n",
         ""},
        {"list",
         {"--unique", "--links-only"},
         kHttp + "\n" + kMagnet + "\n" + kEd2k + "\n",
         "lumvar-cli: link 4 refused (not a download scheme): file:///etc/passwd\n"},
        {"aria2",
         {"--format", "aria2", "--unique"},
         kHttp + "\n  out=电影 A.mkv\n" + kMagnet + "\n",
         "lumvar-cli: link 3 refused (aria2 does not handle ed2k:// links): " + kEd2k +
             "\nlumvar-cli: link 4 refused (not a download scheme): file:///etc/passwd\n"},
        {"metalink",
         {"--format=metalink", "--unique"},
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<metalink xmlns=\"urn:ietf:params:xml:ns:metalink\">\n"
         "  <generator>lumvar-cli/1.0</generator>\n  <file name=\"电影 A.mkv\">\n    <url>" +
             kHttp + "</url>\n  </file>\n</metalink>\n",
         "lumvar-cli: link 2 refused (not an http or ftp link): " + kMagnet +
             "\nlumvar-cli: link 3 refused (not an http or ftp link): " + kEd2k +
             "\nlumvar-cli: link 4 refused (not a download scheme): file:///etc/passwd\n"},
        {"all seven without --unique",
         {"--format", "list", "--real"},
         kHttp + "\n" + kMagnet + "\n" + kHttp + "\n" + kMagnet32 + "\nHTTP://127.0.0.1:9/a.mkv\n" + kEd2k +
             "\n",
         "lumvar-cli: link 7 refused (not a download scheme): file:///etc/passwd\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"links", address};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome run = runCli(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

// --format json is read by jq: the count and one object per download.
TEST(CliLinksFormat, JsonReadsBackWithJq) {
    RawServer server(replyWith(duplicatesPage()));
    const TempFile out("");
    const Outcome run =
        runCli({"links", server.url("/d"), "--unique", "--format", "json"}, {}, out.path().c_str());
    EXPECT_EQ(run.status, 0) << run.err;
    const Outcome jq = lumvar::testing::runToEnd(
        {"/usr/bin/jq", "-r", ".count, (.links[] | \"\\(.number) \\(.name) \\(.address)\")", out.path()});
    EXPECT_EQ(jq.status, 0) << jq.err;
    EXPECT_EQ(jq.out, "3\n1 电影 A.mkv " + kHttp + "\n2 magnet " + kMagnet + "\n3 _ed2k " + kEd2k + "\n");
}

TEST(CliLinksFormat, OptionsThatDoNotGoTogetherAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"links", "/d", "--format", "xml"}, "--format xml is not list, aria2, json or metalink"},
        {{"links", "/d", "--format", "json", "--json"}, "--format excludes --json and --links-only"},
        {{"links", "/d", "--format", "aria2", "--real"},
         "--real goes with --links-only or --format list only"},
        {{"send", "/d", "--unique"}, "--unique goes with links only"},
        {{"search", "x", "--format", "list"}, "--format goes with links only"},
        {{"links", "/d", "--format"}, "--format needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const Outcome run = runCli(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "lumvar-cli: " + c.err + " (see lumvar-cli --help)\n");
    }
}

// Magnets to Transmission, ed2k to a command, the rest to aria2: each line
// names the target that took the link, and the password travels in a file.
TEST(CliSendRoutes, EachLinkGoesToTheTargetOfItsKind) {
    const Aria2Process aria2;
    const TorrentClientProcess transmission(TorrentClientProcess::Client::Transmission);
    RawServer server(replyWith(detailPage({{kHttp, "a"}, {kMagnet, "m"}, {kEd2k, "e"}})));
    const TempFile password(transmission.password() + "\n");
    const Outcome run =
        runCli({"send", server.url("/d"), "--handoff", "aria2", "--aria2-rpc", aria2.rpcAddress(),
                "--handoff-magnet", "transmission", "--handoff-ed2k=command", "--handoff-command", "true %u",
                "--transmission-rpc", transmission.address(), "--transmission-user", transmission.user(),
                "--transmission-password-file", password.path()},
               {"LUMVAR_ARIA2_SECRET=" + aria2.secret()});
    EXPECT_EQ(run.status, 0) << run.err;
    // TempFile is private to its user: no warning.
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = lumvar::testing::linesOf(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_TRUE(lines[0].starts_with("1\t" + kHttp + "\thanded to aria2 (gid ")) << lines[0];
    EXPECT_EQ(lines[1],
              "2\t" + kMagnet + "\thanded to transmission (hash 5bb6a28fe4763f2d40344a8daa7abe8abb705875)");
    EXPECT_EQ(lines[2], "3\t" + kEd2k + "\thanded to command");
    EXPECT_EQ(run.out.find(transmission.password()), std::string::npos);
    EXPECT_EQ(transmission.infoHashes(),
              std::vector<std::string>{"5bb6a28fe4763f2d40344a8daa7abe8abb705875"});
    EXPECT_EQ(aria2.knownUris(), std::vector<std::string>{kHttp});
}

}  // namespace
