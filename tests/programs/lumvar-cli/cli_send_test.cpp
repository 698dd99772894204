// lumvar-cli send and --links-only: what reaches a downloader. Against the
// demo site, pages written byte by byte, and a real aria2c on loopback.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/programs/lumvar-cli/cli_test_support.h"
#include "tests/support/aria2_process.h"
#include "programs/demo_site/demo_site.h"

namespace {

using lumvar::demo::DemoSite;
using lumvar::test::RawServer;
using lumvar::testing::Aria2Process;
using lumvar::testing::detailPage;
using lumvar::testing::linesOf;
using lumvar::testing::replyWith;
using lumvar::testing::runCli;
using lumvar::testing::TempFile;
using Outcome = lumvar::testing::ChildOutcome;

// 月光旅店 (id 40): a thunder link around an ftp address with a GBK name, a
// magnet link, an ed2k link, and a mirror block of a thunder, a flashget and
// a qqdl link around loopback magnet, http (GBK name) and ftp addresses.
constexpr int kMirrorTitle = 40;
const std::string kFile =
    "%E6%9C%88%E5%85%89%E6%97%85%E5%BA%97.BD1080P%E5%9B%BD%E8%AF%AD%E4%B8%AD%E5%AD%97.mp4";
const std::string kEd2k =
    "ed2k://|file|月光旅店.BD1080P国语中字.mp4|3249013926|5BB6A28FE4763F2D40344A8DAA7ABE8A|/";

std::vector<std::string> aria2Args(const Aria2Process& aria2) {
    return {"send", "--handoff", "aria2", "--aria2-rpc", aria2.rpcAddress()};
}

// Every real address and plain link of the page reaches aria2 (which shows
// names percent-encoded and keeps only a magnet's hash); the ed2k link is
// told on stderr and nothing else arrives.
TEST(CliSendTest, Aria2ReceivesTheRealAddressOfEveryLinkAndNothingElse) {
    const DemoSite site;
    const Aria2Process aria2;
    std::vector<std::string> args = aria2Args(aria2);
    args.push_back(site.detailUrl(kMirrorTitle));
    const Outcome run = runCli(args, {"LUMVAR_ARIA2_SECRET=" + aria2.secret()});
    // One link refused: not a silent success.
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.err, "lumvar-cli: link 5 refused (aria2 does not handle ed2k:// links): " + kEd2k +
                           "\nlumvar-cli: 1 of 6 links refused, not handed on\n");

    const std::vector<std::string> sent = {
        "1\tftp://"
        "demo:demo@ftp.lumvar-demo-files-live-nowhere-a-label-this-long-is-never-looked-up.invalid:21/"
        "月光旅店.BD1080P国语中字.mp4",
        "3\tmagnet:?xt=urn:btih:5BB6A28FE4763F2D40344A8DAA7ABE8ABB705875&dn=yueguanglvdian",
        "7\tmagnet:?xt=urn:btih:5D61A2D48718A7E326D77E33CF4D9AE2B79AF234&dn=yueguanglvdian&tr=http://"
        "127.0.0.1/announce",
        "8\thttp://127.0.0.1/demo/月光旅店.BD1080P国语中字.mp4",
        "9\tftp://127.0.0.1/demo/yueguanglvdian.mp4",
    };
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), sent.size()) << run.out;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(sent[i] + "\thanded to aria2 (gid ", 0), 0u) << lines[i];
    }
    EXPECT_EQ(
        aria2.knownUris(),
        (std::vector<std::string>{
            "ftp://127.0.0.1/demo/yueguanglvdian.mp4",
            "ftp://"
            "demo:demo@ftp.lumvar-demo-files-live-nowhere-a-label-this-long-is-never-looked-up.invalid:21/" +
                kFile,
            "http://127.0.0.1/demo/" + kFile,
            "magnet:?xt=urn:btih:5bb6a28fe4763f2d40344a8daa7abe8abb705875",
            "magnet:?xt=urn:btih:5d61a2d48718a7e326d77e33cf4d9ae2b79af234",
        }));
}

// A wrong or missing secret, and an aria2 that is gone, are failures (2)
// with a clear message; no secret shows anywhere and nothing arrives. Two
// links failing alike end the run (aria2 answers a wrong secret only after a
// pause of its own).
TEST(CliSendTest, AWrongSecretOrAStoppedAria2IsAFailureThatNamesTheCause) {
    const DemoSite site;
    Aria2Process aria2;
    const TempFile secretFile("wrong" + aria2.secret() + "\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string reason;
        std::string warning;
    };
    const std::string noSecret =
        "lumvar-cli: aria2 is used without a secret: any program or web page on this machine can control it; "
        "start aria2c with --rpc-secret and give lumvar the same aria2-secret\n";
    const std::string unauthorized = "aria2: Unauthorized (wrong or missing aria2-secret)";
    auto runCase = [&](const Case& c) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = aria2Args(aria2);
        args.push_back(site.detailUrl(kMirrorTitle));
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = runCli(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(
            run.err,
            c.warning + "lumvar-cli: 6 of 6 links not handed on: " + c.reason +
                "\nlumvar-cli: stopped after the target failed for two links in a row; 4 links not tried\n");
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_EQ(lines.size(), 2u) << run.out;
        EXPECT_EQ(lines[0],
                  "1\tftp://"
                  "demo:demo@ftp.lumvar-demo-files-live-nowhere-a-label-this-long-is-never-looked-up.invalid:"
                  "21/月光旅店.BD1080P国语中字.mp4\tfailed: " +
                      c.reason);
        EXPECT_TRUE(lines[1].starts_with("3\tmagnet:")) << lines[1];
        for (const std::string& text : {run.out, run.err}) {
            EXPECT_EQ(text.find(aria2.secret()), std::string::npos) << text;
        }
    };
    runCase({"wrong secret", {"--aria2-secret-file", secretFile.path()}, unauthorized, ""});
    runCase({"no secret", {}, unauthorized, noSecret});
    EXPECT_TRUE(aria2.knownUris().empty());

    const std::string rpc = aria2.rpcAddress();
    aria2.stop();
    runCase({"aria2 stopped", {}, "aria2 not reachable at " + rpc + " (connection refused)", noSecret});
}

// A hand-off command gets the link (a wrapper's real address) as one argument,
// whatever it holds, with no shell in between.
TEST(CliSendTest, ACommandGetsEachLinkAsOneArgument) {
    const std::string odd = "http://127.0.0.1/a b;$(touch pwned)'`x`.mkv";
    RawServer server(replyWith(detailPage({
        {odd, "odd"},
        {"thunder://QUFodHRwOi8vMTI3LjAuMC4xL9bQLm1rdlpa", "GBK inside"},  // http://127.0.0.1/中.mkv
    })));
    const TempFile received("");
    const Outcome run = runCli({"send", server.url("/d"), "--handoff=command", "--handoff-command",
                                "sh -c 'printf \"%s\\n\" \"$0\" >> " + received.path() + "' %u"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1\t" + odd + "\thanded to command\n2\thttp://127.0.0.1/中.mkv\thanded to command\n");
    std::ifstream file(received.path());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), odd + "\nhttp://127.0.0.1/中.mkv\n");
}

TEST(CliSendTest, APageWithoutLinksHasNothingToSendAndRefusedLinksAreNoSuccess) {
    RawServer empty(replyWith("<html></html>"));
    RawServer refusedOnly(replyWith(detailPage({{"file:///etc/passwd", "x"}})));
    const Outcome none = runCli({"send", empty.url("/d"), "--handoff=command", "--handoff-command=true %u"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "lumvar-cli: no download links found\n");
    const Outcome refused =
        runCli({"send", refusedOnly.url("/d"), "--handoff=command", "--handoff-command=true %u"});
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "lumvar-cli: link 1 refused (not a download scheme): file:///etc/passwd\n"
              "lumvar-cli: 1 of 1 links refused, not handed on\n");
}

// A hostile page: only the links a downloader may get are printed, byte for
// byte (a backslash stays one, a GBK name becomes its UTF-8), one per line;
// every other link is told on stderr with the reason, escaped.
TEST(CliLinksOnlyTest, OnlyLinksThatMayBeHandedOnArePrintedUnchanged) {
    RawServer server(replyWith(detailPage({
        {"http://127.0.0.1/a%20b?x=1&y=2", "ok"},
        {"magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567", "ok"},
        {"ftp://127.0.0.1/\xD6\xD0.mkv", "ok"},  // 中
        {"http://127.0.0.1/back\\slash", "ok"},
        {"thunder://QUFodHRwOi8vMTI3LjAuMC4xL3QubWt2Wlo=", "ok"},  // http://127.0.0.1/t.mkv
        {"javascript:alert(1)", "bad"},
        {"file:///etc/passwd", "bad"},
        {"-oProxyCommand=x", "bad"},
        {"http://127.0.0.1/a\tb", "bad"},
        {"http://127.0.0.1/a\r\nfile:///etc/passwd", "bad"},
        {"thunder://QUFmaWxlOi8vL2V0Yy9wYXNzd2RaWg==", "bad"},  // file:///etc/passwd
        {"http://127.0.0.1/\xFF\xFF", "bad"},
    })));
    const std::string refused =
        "lumvar-cli: link 6 refused (not a download scheme): javascript:alert(1)\n"
        "lumvar-cli: link 7 refused (not a download scheme): file:///etc/passwd\n"
        "lumvar-cli: link 8 refused (begins with \"-\"): -oProxyCommand=x\n"
        "lumvar-cli: link 9 refused (holds a control byte): http://127.0.0.1/a\\tb\n"
        "lumvar-cli: link 10 refused (holds a control byte): http://127.0.0.1/a\\r\\nfile:///etc/passwd\n"
        "lumvar-cli: link 11 refused (real address not a download scheme): "
        "thunder://QUFmaWxlOi8vL2V0Yy9wYXNzd2RaWg==\n"
        "lumvar-cli: link 12 refused (holds bytes that are not GBK): "
        "http://127.0.0.1/\xEF\xBF\xBD\xEF\xBF\xBD\n";
    const std::string good =
        "http://127.0.0.1/a%20b?x=1&y=2\n"
        "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567\n"
        "ftp://127.0.0.1/中.mkv\n"
        "http://127.0.0.1/back\\slash\n";
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string out;
    };
    const Case cases[] = {
        {"as on the page", {"--links-only"}, good + "thunder://QUFodHRwOi8vMTI3LjAuMC4xL3QubWt2Wlo=\n"},
        {"real addresses", {"--links-only", "--real"}, good + "http://127.0.0.1/t.mkv\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"links", server.url("/d")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome run = runCli(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, refused);
    }
}

// `--links-only --real` is an input file for `aria2c -i -`: one real address
// per line; JSON gives the same address as "target" beside the link.
TEST(CliLinksOnlyTest, RealAddressesOfTheDemoMirrorsAsAList) {
    const DemoSite site;
    const Outcome run = runCli({"links", site.detailUrl(kMirrorTitle), "--links-only", "--real"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(
        run.out,
        "ftp://demo:demo@ftp.lumvar-demo-files-live-nowhere-a-label-this-long-is-never-looked-up.invalid:21/"
        "月光旅店.BD1080P国语中字.mp4\n"
        "magnet:?xt=urn:btih:5BB6A28FE4763F2D40344A8DAA7ABE8ABB705875&dn=yueguanglvdian\n" +
            kEd2k +
            "\n"
            "magnet:?xt=urn:btih:5D61A2D48718A7E326D77E33CF4D9AE2B79AF234&dn=yueguanglvdian&tr=http://"
            "127.0.0.1/announce\n"
            "http://127.0.0.1/demo/月光旅店.BD1080P国语中字.mp4\n"
            "ftp://127.0.0.1/demo/yueguanglvdian.mp4\n");

    const Outcome json = runCli({"links", site.detailUrl(kMirrorTitle), "--json"});
    EXPECT_NE(json.out.find(R"(, "target": "http://127.0.0.1/demo/月光旅店.BD1080P国语中字.mp4"})"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(R"(A|/", "target": null})"), std::string::npos) << json.out;  // ed2k
}

}  // namespace

namespace {

// Two links the command fails for (an exit status: the link's own failure)
// never stop the good links after them; --pick sends only the numbers named.
TEST(CliSendTest, FailuresOfOneLinkNeverStopTheOthersAndPickChoosesLinks) {
    std::vector<std::pair<std::string, std::string>> links = {{"ed2k://|file|a.mkv|1|ABC|/", "a"},
                                                              {"ed2k://|file|b.mkv|1|ABC|/", "b"}};
    for (int i = 1; i <= 5; ++i) links.push_back({"http://127.0.0.1:1/" + std::to_string(i) + ".mkv", "ok"});
    RawServer server(replyWith(detailPage(links)));
    auto sendWith = [&](const TempFile& received, std::vector<std::string> extra) {
        std::vector<std::string> args = {
            "send", server.url("/d"), "--handoff=command", "--handoff-command",
            "sh -c 'case \"$0\" in ed2k*) exit 1;; esac; printf \"%s\\n\" \"$0\" >> " + received.path() +
                "' %u"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runCli(args);
    };
    auto contentOf = [](const TempFile& file) {
        std::ifstream in(file.path());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const TempFile all("");
    const Outcome run = sendWith(all, {});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(linesOf(contentOf(all)).size(), 5u) << contentOf(all);
    EXPECT_EQ(run.err.rfind("lumvar-cli: 2 of 7 links not handed on: sh exited with status 1\n", 0), 0u)
        << run.err;
    EXPECT_EQ(run.err.find("stopped"), std::string::npos) << run.err;

    const TempFile picked("");
    const Outcome some = sendWith(picked, {"--pick", "3,5-6"});
    EXPECT_EQ(some.status, 0) << some.err;
    EXPECT_EQ(contentOf(picked),
              "http://127.0.0.1:1/1.mkv\nhttp://127.0.0.1:1/3.mkv\nhttp://127.0.0.1:1/4.mkv\n");

    const TempFile none("");
    const Outcome beyond = sendWith(none, {"--pick=1,9"});  // 8 is the separator row
    EXPECT_EQ(beyond.status, 2);
    EXPECT_EQ(beyond.err,
              "lumvar-cli: --pick: no link numbered 9 (lumvar-cli links ADDRESS shows the numbers)\n");
    EXPECT_EQ(contentOf(none), "");
    for (const std::string bad : {"0", "2-1", "1,,2", "a", "1-"}) {
        const Outcome usage = sendWith(none, {"--pick", bad});
        EXPECT_EQ(usage.status, 2) << bad;
        EXPECT_NE(usage.err.find("--pick takes link numbers"), std::string::npos) << usage.err;
    }
}

// One rule for bytes that are not GBK: send refuses such a link as
// --links-only does, instead of sending U+FFFD in its place.
TEST(CliSendTest, BytesThatAreNotGbkAreRefusedNotRewritten) {
    RawServer server(
        replyWith(detailPage({{"http://127.0.0.1:1/\xFF\xFF.mkv", "x"}, {"http://127.0.0.1:1/a", "y"}})));
    const Outcome run = runCli({"send", server.url("/d"), "--handoff=command", "--handoff-command=true %u"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "2\thttp://127.0.0.1:1/a\thanded to command\n");
    EXPECT_NE(run.err.find("link 1 refused (holds bytes that are not GBK)"), std::string::npos) << run.err;
}

// A secret file that cannot be read sends nothing; a pipe is read.
TEST(CliSendTest, TheSecretAskedForIsUsedOrNothingIsSent) {
    const DemoSite site;
    Aria2Process aria2;
    std::vector<std::string> args = aria2Args(aria2);
    args.push_back(site.detailUrl(kMirrorTitle));
    std::vector<std::string> missing = args;
    missing.insert(missing.end(), {"--aria2-secret-file", "/nonexistent/secret"});
    const Outcome unread = runCli(missing, {"LUMVAR_ARIA2_SECRET=" + aria2.secret()});
    EXPECT_EQ(unread.status, 2);
    EXPECT_EQ(unread.out, "");
    // Named on the command line, the unreadable file is a usage error.
    EXPECT_NE(unread.err.find("--aria2-secret-file: /nonexistent/secret does not exist"), std::string::npos)
        << unread.err;
    EXPECT_TRUE(aria2.knownUris().empty());

    const std::string script = "\"$0\" \"$@\" --aria2-secret-file <(printf '%s\\n' " + aria2.secret() + ")";
    std::vector<std::string> piped = {"/bin/bash", "-c", script, LUMVAR_CLI_EXE};
    piped.insert(piped.end(), args.begin(), args.end());
    const Outcome fromPipe = lumvar::testing::runToEnd(piped);
    EXPECT_EQ(fromPipe.status, 3) << fromPipe.err;  // the ed2k link refused, the rest sent
    EXPECT_EQ(aria2.knownUris().size(), 5u);
}

// A reader that stops early: exit 2 with the reason, as documented, not a
// death by SIGPIPE.
TEST(CliOutputTest, AReaderThatStopsEarlyIsAnUnwritableOutput) {
    std::vector<std::pair<std::string, std::string>> links;
    for (int i = 0; i < 5000; ++i) links.push_back({"http://127.0.0.1:1/" + std::to_string(i) + ".mkv", "t"});
    RawServer server(replyWith(detailPage(links)));
    const Outcome run = lumvar::testing::runToEnd(
        {"/bin/bash", "-c", "\"$0\" links \"$1\" | head -c 1 >/dev/null; exit \"${PIPESTATUS[0]}\"",
         LUMVAR_CLI_EXE, server.url("/d")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "lumvar-cli: cannot write the output: Broken pipe\n");
}

}  // namespace
