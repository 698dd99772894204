/*
 * Checks how a link leaves the program, through the system's opener, a command template or aria2,
 * and which links are refused on the way. Fake shell scripts log their arguments, so tests compare
 * what was really run; the aria2 tests start an aria2 process and ask it which addresses it knows.
 * handOff takes the link and a HandoffSettings that picks the mode, and its result carries the
 * outcome, the link sent and a detail text. Later tests turn to the check itself, the saved and
 * exported lists, and the environment programs get.
 */
#include "core/handoff/handoff_check.h"
#include "core/handoff/handoff_dispatch.h"
#include "core/handoff/link_export.h"
#include "core/handoff/program_run.h"
#include "core/net/aria2_rpc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <signal.h>
#include <stdlib.h>

#include "core/net/aria2_rpc.h"
#include "tests/support/aria2_process.h"
#include "tests/support/loopback_socket.h"

namespace lumvar::handoff {
namespace {

using Outcome = HandoffResult::Outcome;
namespace fs = std::filesystem;

// GBK "电影" inside the link, UTF-8 outside the program.
const std::string kGbkThunder = "thunder://QUFodHRwOi8vMTI3LjAuMC4xL7Xn07AubWt2Wlo=";
// The same two characters in both encodings: four bytes in GBK (B5 E7, D3 B0) and six in UTF-8 (E7
// 94 B5, E5 BD B1). The result's `sent` holds the GBK form, while started programs receive the
// UTF-8 one.
const std::string kGbkReal = "http://127.0.0.1/\xB5\xE7\xD3\xB0.mkv";
const std::string kUtf8Real = "http://127.0.0.1/\xE7\x94\xB5\xE5\xBD\xB1.mkv";
const std::string kThunderFile = "thunder://QUFmaWxlOi8vL2V0Yy9wYXNzd2RaWg==";    // file:///etc/passwd
const std::string kThunderScript = "thunder://QUFqYXZhc2NyaXB0OmFsZXJ0KDEpWlo=";  // javascript:alert(1)
const std::string kThunderEd2k =
    "thunder://QUFlZDJrOi8vfGZpbGV8YS5ta3Z8MXxBQkN8L1pa";  // ed2k://|file|a.mkv|1|ABC|/

// Fake programs in a directory of their own: a handler query that knows the
// given schemes, and recorders that write "<argc>" then "[arg]" lines to a log
// and exit with a chosen status.
class FakePrograms {
public:
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array. Each
    // object gets a folder, and with it a log, of its own.
    FakePrograms() {
        char pattern[] = "/tmp/lumvar_handoff_XXXXXX";
        m_dir = ::mkdtemp(pattern);
    }
    ~FakePrograms() { fs::remove_all(m_dir); }

    // The script looks only at its third argument: for {"http"} it prints fake.desktop when that
    // is x-scheme-handler/http. For other schemes it prints nothing and still exits with 0, which
    // the tests use as "no handler".
    std::string handlerQuery(const std::vector<std::string>& schemes) {
        std::string cases;
        for (const std::string& scheme : schemes)
            cases += "x-scheme-handler/" + scheme + ") echo fake.desktop;; ";
        return script("xdg-mime", "case \"$3\" in " + cases + "*) ;; esac\n");
    }
    std::string recorder(const std::string& name, int exitStatus = 0) {
        return script(name, "printf '%s\\n' \"$#\" >> '" + log() +
                                "'\n"
                                "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" +
                                log() +
                                "'; done\n"
                                "exit " +
                                std::to_string(exitStatus) + "\n");
    }
    // Without a log file this gives "", so an empty result means that no recorder ran.
    [[nodiscard]] std::string recorded() const {
        std::ifstream in(log());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The stream is a temporary, closed at the end of its statement: the script is complete and no
    // longer open for writing before anything runs it. owner_all adds the execute bit.
    std::string script(const std::string& name, const std::string& body) {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

private:
    [[nodiscard]] std::string log() const { return m_dir + "/calls.log"; }
    std::string m_dir;
};

class SystemHandOff : public ::testing::Test {
protected:
    // Leaves the mode alone, so these tests rely on the default of HandoffSettings being the
    // system hand-off. A second call in one test overwrites both scripts but keeps the log.
    HandoffSettings settingsKnowing(const std::vector<std::string>& schemes, int openerStatus = 0) {
        HandoffSettings settings;
        settings.handlerQuery = fakes.handlerQuery(schemes);
        settings.opener = fakes.recorder("xdg-open", openerStatus);
        return settings;
    }
    FakePrograms fakes;
};

TEST_F(SystemHandOff, OpensTheLinkAsOneArgumentWhenItsSchemeHasAHandler) {
    // A shell would split this link at the space and the semicolon and run the part in $( ). One
    // logged argument with the same text shows that no shell came between.
    const std::string link = "http://127.0.0.1/a b;$(touch x)'\".mkv";
    const HandoffResult result = handOff(link, settingsKnowing({"http"}));
    EXPECT_EQ(result.outcome, Outcome::HandedOn) << result.summary();
    EXPECT_EQ(result.sent, link);
    EXPECT_EQ(fakes.recorded(), "1\n[" + link + "]\n");
}

TEST_F(SystemHandOff, AWrapperWithoutHandlerGoesByItsRealAddress) {
    // Only http has a handler here, so the thunder link is unwrapped and its inner address is
    // opened instead.
    const HandoffResult result = handOff(kGbkThunder, settingsKnowing({"http"}));
    EXPECT_EQ(result.outcome, Outcome::HandedOn) << result.summary();
    EXPECT_EQ(result.sent, kGbkReal);
    EXPECT_EQ(fakes.recorded(), "1\n[" + kUtf8Real + "]\n");

    // With a handler of its own the wrapper goes as it is.
    FakePrograms own;
    // Put together by hand, because settingsKnowing would write into the fixture's folder, whose
    // log already holds the call above.
    HandoffSettings settings;
    settings.handlerQuery = own.handlerQuery({"thunder"});
    settings.opener = own.recorder("xdg-open");
    EXPECT_EQ(handOff(kGbkThunder, settings).sent, kGbkThunder);
    EXPECT_EQ(own.recorded(), "1\n[" + kGbkThunder + "]\n");
}

TEST_F(SystemHandOff, NothingRunsForWhatNoHandlerTakesOrTheAllowlistRefuses) {
    struct Case {
        std::string link;
        Outcome outcome;
        std::string detail;
    } cases[] = {
        {"magnet:?xt=urn:btih:abc", Outcome::NoHandler, "magnet"},
        {kGbkThunder, Outcome::NoHandler, "thunder, http"},
        {kThunderFile, Outcome::Refused, "real address not a download scheme"},
        // What a handler of its own would decode cannot be checked.
        {"thunder://QUFaWg==", Outcome::Refused, "the wrapper link does not decode"},
        {"file:///etc/passwd", Outcome::Refused, "not a download scheme"},
        {"-e http://127.0.0.1/", Outcome::Refused, "begins with \"-\""},
        {"http://127.0.0.1/\nfile:///x", Outcome::Refused, "holds a control byte"},
    };
    // Only ftp has a handler, so the magnet and wrapper cases find none. The wrapper's detail
    // reads "thunder, http" because its own scheme and that of its real address were both tried.
    const HandoffSettings settings = settingsKnowing({"ftp"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const HandoffResult result = handOff(c.link, settings);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.detail, c.detail);
    }
    EXPECT_EQ(fakes.recorded(), "");
}

TEST_F(SystemHandOff, AnOpenerThatFailsOrCannotStartIsAFailure) {
    // The opener script exits with 4, which must reach the detail text.
    HandoffResult result = handOff("http://127.0.0.1/a", settingsKnowing({"http"}, 4));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.detail.find("exited with status 4"), std::string::npos) << result.detail;

    // Linux refuses a single argument of 128 KiB or more.
    const std::string huge = "http://127.0.0.1/" + std::string(128 * 1024, 'a');
    // The prefix has 17 bytes, so the link is 17 + 131072 = 131089 bytes long. Starting the
    // program itself fails, and the detail must say so instead of giving an exit status.
    result = handOff(huge, settingsKnowing({"http"}));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.detail.find("could not start"), std::string::npos) << result.detail;
    EXPECT_NE(result.detail.find("Argument list too long"), std::string::npos) << result.detail;

    // A handler that stays in the foreground is not a failure.
    HandoffSettings slow = settingsKnowing({"http"});
    // Sleeps far longer than the 300 ms timeout set next, so the opener is still running when the
    // wait ends.
    slow.opener = fakes.script("slow-open", "sleep 20\n");
    slow.programTimeout = std::chrono::milliseconds(300);
    result = handOff("http://127.0.0.1/a", slow);
    EXPECT_EQ(result.outcome, Outcome::HandedOn);
    EXPECT_EQ(result.detail, "still running");

    HandoffSettings missing = settingsKnowing({"http"});
    missing.opener = "/nonexistent/xdg-open";
    EXPECT_EQ(handOff("http://127.0.0.1/a", missing).outcome, Outcome::Failed);
}

TEST(CommandHandOff, FillsTheTemplateWithOneArgumentAndReadsTheExitStatus) {
    FakePrograms fakes;
    HandoffSettings settings;
    settings.mode = HandoffMode::Command;
    // "%u" is replaced both as a whole argument and inside one, and the link stays within its
    // argument: three arguments are logged, not counting the program.
    settings.command = {fakes.recorder("add"), "-a", "%u", "--also=%u!"};
    HandoffResult result = handOff(kGbkThunder, settings);
    EXPECT_EQ(result.outcome, Outcome::HandedOn) << result.summary();
    EXPECT_EQ(fakes.recorded(), "3\n[-a]\n[" + kUtf8Real + "]\n[--also=" + kUtf8Real + "!]\n");

    FakePrograms plain;
    // Without "%u" the link is added as the last argument, so the recorder sees two: -a and the
    // link with its space intact. It exits with 3, and that makes the hand-off a failure although
    // the program ran.
    settings.command = {plain.recorder("add", 3), "-a"};
    result = handOff("magnet:?xt=urn:btih:abc&dn=a b", settings);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.detail.find("exited with status 3"), std::string::npos) << result.detail;
    EXPECT_EQ(plain.recorded(), "2\n[-a]\n[magnet:?xt=urn:btih:abc&dn=a b]\n");

    EXPECT_EQ(handOff(kThunderScript, settings).outcome, Outcome::Refused);
    // Here the link would take the place of the program's own name, and the hand-off has to fail.
    settings.command = {"%u"};
    EXPECT_EQ(handOff("http://127.0.0.1/a", settings).outcome, Outcome::Failed);
    settings.command = {};
    EXPECT_EQ(handOff("http://127.0.0.1/a", settings).detail, "no handoff-command set");
}

// With SIGCHLD ignored (as a parent may leave it to lumvar-cli) the kernel
// reaps the program itself and its exit status is lost: that is no success.
TEST(CommandHandOff, AnExitStatusThatCannotBeReadIsNoSuccess) {
    FakePrograms fakes;
    HandoffSettings settings;
    settings.mode = HandoffMode::Command;
    settings.command = {fakes.recorder("add"), "%u"};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    // The old handling is saved here and put back right after the call, before the checks, so that
    // later tests can collect their children's exit statuses again.
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &before), 0);
    const HandoffResult result = handOff("http://127.0.0.1/a", settings);
    ::sigaction(SIGCHLD, &before, nullptr);
    EXPECT_EQ(result.outcome, Outcome::Failed) << result.summary();
    EXPECT_NE(result.detail.find("lost track of"), std::string::npos) << result.detail;
    // The program did run once: the failure above is about the unknown exit status, not about the
    // start.
    EXPECT_EQ(fakes.recorded(), "1\n[http://127.0.0.1/a]\n");
}

// A loopback port that takes connections into its backlog and never answers,
// held for the whole test so no other server can take it meanwhile.
class SilentPort {
public:
    // Nothing here accepts the connections: the kernel completes up to the backlog of them by
    // itself, so a client connects and then waits for an answer that does not come.
    SilentPort() : m_listener(testing::listenOnLoopback(8, "silent port")) {}
    ~SilentPort() { ::close(m_listener.fd); }
    // A copy would close the same descriptor a second time.
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    [[nodiscard]] std::string address(const std::string& scheme, const std::string& path) const {
        return scheme + "://127.0.0.1:" + std::to_string(m_listener.port) + path;
    }

private:
    testing::LoopbackListener m_listener;
};

class Aria2HandOff : public ::testing::Test {
protected:
    // The secret is a parameter so that a test can pass a wrong or an empty one to the same aria2.
    HandoffSettings settingsFor(const std::string& secret) const {
        HandoffSettings settings;
        settings.mode = HandoffMode::Aria2;
        settings.aria2Rpc = aria2.rpcAddress();
        settings.aria2Secret = secret;
        return settings;
    }
    // GoogleTest builds a new fixture for each test, so each starts with its own aria2 and an
    // empty list of downloads.
    testing::Aria2Process aria2;
};

// An RPC call that got no answer in time may still reach aria2 (a stopped
// aria2 acts on it once it runs again): the reply says so, a refused
// connection does not.
TEST(Aria2Rpc, AnUnansweredCallIsToldFromARefusedOne) {
    const SilentPort silent;
    // A port that was just free: closed, nothing listens there.
    const testing::LoopbackListener closed = testing::listenOnLoopback(1, "closed port");
    ::close(closed.fd);
    struct Case {
        const char* name;
        std::string address;
        bool timedOut;
    } cases[] = {
        {"no answer", silent.address("http", "/jsonrpc"), true},
        {"refused", "http://127.0.0.1:" + std::to_string(closed.port) + "/jsonrpc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::Aria2Endpoint endpoint;
        endpoint.rpcAddress = c.address;
        // Bounds the wait on the silent port; a refused connection fails long before it.
        endpoint.transport.limits.deadline = std::chrono::milliseconds(300);
        const net::Aria2Reply reply = net::addUri(endpoint, {"http://127.0.0.1/a"});
        // Both cases end as Unreachable, and only timedOut tells whether the call may still take
        // effect later.
        EXPECT_EQ(reply.kind, net::Aria2Reply::Kind::Unreachable);
        EXPECT_EQ(reply.timedOut, c.timedOut) << reply.message;
    }
}

TEST_F(Aria2HandOff, AriaKnowsExactlyTheRealAddressesOfWhatMayGo) {
    // The http and ftp links point at a port that never answers, so aria2 can take them on without
    // downloading anything.
    const SilentPort port;
    const std::string http = port.address("http", "/a.mkv");
    const std::string ftp = port.address("ftp", "/b.rmvb");
    const std::string magnet = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";
    struct Case {
        std::string link;
        Outcome outcome;
    } cases[] = {
        {http, Outcome::HandedOn},
        {ftp, Outcome::HandedOn},
        {magnet + "&dn=film", Outcome::HandedOn},
        {kGbkThunder, Outcome::HandedOn},
        {"Flashget://W0ZMQVNIR0VUXWZ0cDovLzEyNy4wLjAuMS9iLnJtdmJbRkxBU0hHRVRd&x=1", Outcome::HandedOn},
        {"qqdl://aHR0cDovLzEyNy4wLjAuMS9j", Outcome::HandedOn},
        {"ed2k://|file|a.mkv|1|ABC|/", Outcome::Refused},
        {kThunderEd2k, Outcome::Refused},
        {kThunderScript, Outcome::Refused},
        {kThunderFile, Outcome::Refused},
        {"thunder://QUFaWg==", Outcome::Refused},
        {"file:///etc/passwd", Outcome::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const HandoffResult result = handOff(c.link, settingsFor(aria2.secret()));
        EXPECT_EQ(result.outcome, c.outcome) << result.summary();
        if (c.outcome == Outcome::HandedOn) {
            // aria2's gid is a 64-bit number written as 16 hexadecimal digits.
            EXPECT_EQ(result.detail.size(), 16U) << "gid " << result.detail;
        }
    }
    // aria2 percent-encodes the UTF-8 bytes it is given.
    std::vector<std::string> expected = {http,
                                         ftp,
                                         magnet,
                                         "http://127.0.0.1/%E7%94%B5%E5%BD%B1.mkv",
                                         "ftp://127.0.0.1/b.rmvb",
                                         "http://127.0.0.1/c"};
    // Sorted to match the order of knownUris. The six addresses belong to the six HandedOn cases,
    // so an exact match also proves that none of the refused links got through; the magnet link is
    // listed without its "&dn=film".
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(aria2.knownUris(), expected);
}

TEST_F(Aria2HandOff, AWrongSecretOrAStoppedAriaSaysSoAndNeverShowsTheSecret) {
    const SilentPort port;
    const std::string link = port.address("http", "/a.mkv");
    // The prefix makes a secret that is sure to differ from the right one.
    HandoffResult result = handOff(link, settingsFor("not-" + aria2.secret()));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.detail, "aria2: Unauthorized (wrong or missing aria2-secret)");
    EXPECT_EQ(handOff(link, settingsFor("")).outcome, Outcome::Failed);
    EXPECT_TRUE(aria2.knownUris().empty());

    aria2.stop();
    result = handOff(link, settingsFor(aria2.secret()));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    // rfind from position 0 finds only a match at the very start, so this checks the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(result.detail.rfind("aria2 not reachable at " + aria2.rpcAddress(), 0), 0U) << result.detail;
    EXPECT_EQ(result.summary().find(aria2.secret()), std::string::npos);
    EXPECT_EQ(result.sent, link);  // still there to copy

    HandoffSettings withPassword = settingsFor(aria2.secret());
    // The real secret is used as the password in the RPC address, so a message that quoted the
    // address in full would reveal it.
    withPassword.aria2Rpc =
        "http://me:" + aria2.secret() + "@127.0.0.1:" + std::to_string(aria2.port()) + "/jsonrpc";
    EXPECT_EQ(handOff(link, withPassword).detail.find(aria2.secret()), std::string::npos);
}

}  // namespace
}  // namespace lumvar::handoff

namespace lumvar::handoff {
namespace {

// Turns three bytes into a 24-bit number and that into four digits of six bits. One byte left over
// gives two digits and "==", two give three digits and "=": "A" is 65, its digits are both 16, and
// the result is "QQ==".
std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap around to a huge number for inputs
    // shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter for bytes from 0x80 up, as in GBK text: a signed char would be extended
        // with ones and spoil the bits of its neighbours.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += kDigits[(v >> shift) & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += std::string{kDigits[(v >> 18) & 63], kDigits[(v >> 12) & 63]} + "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += std::string{kDigits[(v >> 18) & 63], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63]} + "=";
    }
    return out;
}

// Builds a thunder link: the address between "AA" and "ZZ", all in base64. Applied to its own
// result it nests wrappers, as the depth case below does.
std::string thunder(std::string_view address) {
    return "thunder://" + base64("AA" + std::string(address) + "ZZ");
}

// Sends no secret, so it works only with an aria2 started without one. When the call fails it
// returns the reason as text, which then shows up in the failed comparison.
std::string globalOption(const testing::Aria2Process& aria2, const std::string& name) {
    net::Aria2Endpoint endpoint;
    endpoint.rpcAddress = aria2.rpcAddress();
    const net::Aria2Reply reply = net::callAria2(endpoint, "aria2.getGlobalOption");
    return reply.ok() ? reply.result.value(name, "") : "no reply: " + reply.message;
}

// Every link goes through the one check in every mode and in the saved list:
// a wrapper's real address is checked even where a handler of the wrapper's
// own scheme takes it; a wrapper that does not decode goes nowhere; nothing
// reaches the downloader's control address in any of its spellings; an
// upper-case scheme leaves in lower case. The aria2 here has no secret, so a
// link that got through would change its options.
TEST(HandOffCheck, EveryModeAndTheSavedListRefuseTheSameLinks) {
    const testing::Aria2Process aria2(false);
    const std::string port = std::to_string(aria2.port());
    // A plain GET of this path is a complete JSON-RPC call to aria2, so merely downloading such a
    // link would act on aria2's options.
    const std::string attack =
        "/jsonrpc?method=aria2.changeGlobalOption&id=1&params=W3siZGlyIjoiL3RtcC9wd25lZCJ9XQ%3D%3D";
    const std::string real = "http://127.0.0.1:1/c.mkv";
    struct Case {
        std::string link;
        std::string sent;        // what aria2, the command and the list get; "" refused everywhere
        std::string systemSent;  // what the handler gets (a wrapper has one of its own here)
    };
    std::vector<Case> cases = {
        {"http://127.0.0.1:1/a.mkv", "http://127.0.0.1:1/a.mkv", "http://127.0.0.1:1/a.mkv"},
        {"HTTP://127.0.0.1:1/B.mkv", "http://127.0.0.1:1/B.mkv", "http://127.0.0.1:1/B.mkv"},
        {thunder("HTTP://127.0.0.1:1/c.mkv"), real, thunder("HTTP://127.0.0.1:1/c.mkv")},
        {"THUNDER://" + thunder(real).substr(10), real, thunder(real)},
        {thunder("javascript:alert(1)"), "", ""},
        {thunder("file:///etc/passwd"), "", ""},
        {thunder("-oProxyCommand=touch /tmp/x"), "", ""},
        {thunder(thunder(thunder(thunder(thunder(real))))), "", ""},  // too deep
        {thunder("http://127.0.0.1:1/\x1b[2J"), "", ""},
        {thunder("http://127.0.0.1:1/" + std::string(17 * 1024, 'a')), "", ""},
        {"http://127.0.0.1:1/\xFF\xFF.mkv", "", ""},  // not GBK
        {"http://127.0.0.1:1/a\r\nfile:///x", "", ""},
    };
    for (const std::string& host :
         {"127.0.0.1:" + port, "localhost:" + port, "LOCALHOST.:" + port, "127.1:" + port,
          "0x7f000001:" + port, "2130706433:" + port, "0177.0.0.1:" + port, "[::1]:" + port,
          "[::ffff:127.0.0.1]:" + port, "0.0.0.0:" + port, "me:pw@127.0.0.1:" + port, "127.0.0.%31:" + port,
          "127.0.0.1:0" + port, "evil.example\\@127.0.0.1:" + port,
          "127.0.0.1:" + port + "\\@evil.example"}) {
        cases.push_back({"http://" + host + attack, "", ""});
    }
    cases.push_back({"HTTP://127.0.0.1:" + port + "/JSONRPC", "", ""});
    cases.push_back({thunder("http://localhost:" + port + attack), "", ""});

    FakePrograms fakes;
    HandoffSettings system;
    // thunder has a handler here, so the system mode passes good wrappers on as they are; bad ones
    // must still be refused for what they contain.
    system.handlerQuery = fakes.handlerQuery({"http", "thunder"});
    system.opener = fakes.recorder("xdg-open");
    // Set for the system mode too, and copied into the other settings below: the check has to know
    // aria2's address to refuse links to it, whichever way the link would leave.
    system.aria2Rpc = aria2.rpcAddress();
    HandoffSettings toAria2 = system;
    toAria2.mode = HandoffMode::Aria2;
    // A second folder keeps the command's log apart from the opener's.
    FakePrograms command;
    HandoffSettings toCommand = system;
    toCommand.mode = HandoffMode::Command;
    toCommand.command = {command.recorder("add"), "%u"};

    std::string systemLog;
    std::string commandLog;
    std::vector<std::string> links;
    std::string savedList;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.substr(0, 120));
        links.push_back(c.link);
        for (const HandoffSettings* settings : {&system, &toAria2, &toCommand}) {
            const HandoffResult result = handOff(c.link, *settings);
            // Only the system mode may send the wrapper itself; aria2 and the command get the real
            // address.
            const std::string& expected = settings == &system ? c.systemSent : c.sent;
            if (expected.empty()) {
                EXPECT_EQ(result.outcome, Outcome::Refused)
                    << handoffModeName(settings->mode) << ": " << result.summary();
            } else {
                EXPECT_EQ(result.outcome, Outcome::HandedOn)
                    << handoffModeName(settings->mode) << ": " << result.summary();
                EXPECT_EQ(result.sent, expected) << handoffModeName(settings->mode);
            }
        }
        // The expected logs grow in the order of the cases, one call with one argument for each
        // link that passes, so an extra, missing or reordered call makes the comparison below
        // fail.
        if (!c.systemSent.empty()) systemLog += "1\n[" + c.systemSent + "]\n";
        if (!c.sent.empty()) commandLog += "1\n[" + c.sent + "]\n";
        if (!c.sent.empty()) savedList += c.sent + "\n";
    }
    EXPECT_EQ(fakes.recorded(), systemLog);
    EXPECT_EQ(command.recorded(), commandLog);

    char pattern[] = "/tmp/lumvar_list_XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    const SavedList saved = saveDownloadListFile(links, dir + "/list.txt", system);
    EXPECT_TRUE(saved.saved()) << saved.error;
    std::ifstream in(dir + "/list.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), savedList);
    // Four cases have a non-empty `sent`: of the 29 links, 25 are refused. Two of the four unwrap
    // to the same c.mkv, and the saved list keeps both lines.
    EXPECT_EQ(saved.list.refused.size(), cases.size() - 4);
    fs::remove_all(dir);

    // aria2 took the four good links and kept its own options.
    EXPECT_EQ(globalOption(aria2, "dir"), aria2.downloadDir());
    for (const std::string& uri : aria2.knownUris())
        EXPECT_EQ(uri.find(":" + port), std::string::npos) << uri;
    // The two links to c.mkv count separately, since each call adds a download of its own.
    EXPECT_EQ(aria2.knownUris().size(), 4U);
}

// The hand-off's programs never see Lumvar's secret variables.
// The torrent clients' control addresses are the downloader's own as
// aria2's is: no link, nor the real address of a wrapper, may point a
// hand-off or a saved file at them, in any spelling of this machine.
TEST(HandOffCheck, TheTorrentClientsAddressesAreProtectedToo) {
    HandoffSettings settings;
    settings.transmissionRpc = "http://127.0.0.1:9091/transmission/rpc";
    settings.qbittorrentUrl = "https://localhost:8443";
    struct Case {
        std::string link;
        bool passes;
    };
    // Host and port decide, not the path: /other on port 9091 is refused like the RPC path, while
    // the neighbouring ports 9092 and 8444 pass.
    const Case cases[] = {
        {"http://127.0.0.1:9091/transmission/rpc?x=1", false},
        {"http://127.1:9091/other", false},
        {"https://[::1]:8443/api/v2/app/setPreferences?json=%7B%7D", false},
        {"https://LOCALHOST.:8443/", false},
        {thunder("http://localhost:9091/transmission/rpc"), false},
        {"http://127.0.0.1:9092/a.mkv", true},
        {"https://localhost:8444/a.mkv", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const CheckedLink checked = checkLinkToHandOff(c.link, settings);
        EXPECT_EQ(checked.passed(), c.passes) << checked.refusal;
        // The export goes through the same check: a list of one link writes one entry or none.
        const ExportedLinks exported = exportLinks({{1, "t", c.link}}, ExportFormat::Aria2, true, settings);
        EXPECT_EQ(exported.written, c.passes ? 1 : 0);
        for (const HandoffMode mode : {HandoffMode::Transmission, HandoffMode::Qbittorrent}) {
            // Only the refused links are handed off, as a passing one would go on to a client that
            // this test does not start. The outcome must be Refused, not the Failed of a client
            // that cannot be reached.
            if (c.passes) continue;
            HandoffSettings toClient = settings;
            toClient.mode = mode;
            EXPECT_EQ(handOff(c.link, toClient).outcome, Outcome::Refused);
        }
    }
}

TEST(HandOffCheck, ProgramsStartWithoutLumvarsSecrets) {
    ::setenv("LUMVAR_ARIA2_SECRET", "s3cret-env", 1);
    ::setenv("LUMVAR_PROXY", "http://me:pw@127.0.0.1:1", 1);
    ::setenv("LUMVAR_TEST_KEPT", "kept", 1);
    ProgramOptions options;
    options.captureOutput = true;
    // `env` prints the environment it was given, so its output shows exactly what a started
    // program can see.
    const ProgramRun run = runProgram({"env"}, options);
    ::unsetenv("LUMVAR_ARIA2_SECRET");
    ::unsetenv("LUMVAR_PROXY");
    ::unsetenv("LUMVAR_TEST_KEPT");
    // The variables are already unset here, since a failing ASSERT leaves the test at once and
    // would otherwise hand them to later tests.
    ASSERT_TRUE(run.succeeded());
    // Looks for the value, not the name, so the secret would be found under another variable too.
    EXPECT_EQ(run.output.find("s3cret-env"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("LUMVAR_PROXY"), std::string::npos) << run.output;
    // An ordinary variable still arrives, which rules out that the whole environment was simply
    // emptied.
    EXPECT_NE(run.output.find("LUMVAR_TEST_KEPT=kept"), std::string::npos) << run.output;
}

// aria2's messages pass as aria2 wrote them, whatever the secret spells.
TEST(HandOffCheck, MessagesAreNeverRewrittenByTheSecret) {
    const testing::Aria2Process aria2;
    // Each wrong secret is also a word in the expected message, so blanking out the secret
    // wherever it occurs would damage the text.
    for (const std::string secret : {"aria2", "wrong", "secret", "Unauthorized"}) {
        HandoffSettings settings;
        settings.mode = HandoffMode::Aria2;
        settings.aria2Rpc = aria2.rpcAddress();
        settings.aria2Secret = secret;
        const HandoffResult result = handOff("http://127.0.0.1:1/a.mkv", settings);
        EXPECT_EQ(result.summary(), "failed: aria2: Unauthorized (wrong or missing aria2-secret)") << secret;
        EXPECT_TRUE(result.targetFailed);
    }
    // A secret that was asked for and could not be had sends nothing.
    HandoffSettings unread;
    unread.mode = HandoffMode::Aria2;
    unread.aria2Rpc = aria2.rpcAddress();
    unread.aria2SecretProblem = "--aria2-secret-file: /nonexistent does not exist";
    EXPECT_EQ(handOff("http://127.0.0.1:1/a.mkv", unread).outcome, Outcome::Failed);
    // Covers the four refused calls above as well as the last one: aria2 was running all the time
    // and still took no link.
    EXPECT_TRUE(aria2.knownUris().empty());
}

}  // namespace
}  // namespace lumvar::handoff
