#include "core/handoff/handoff_dispatch.h"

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

namespace lumvar {
namespace {

using Outcome = HandoffResult::Outcome;
namespace fs = std::filesystem;

// GBK "电影" inside the link, UTF-8 outside the program.
const std::string kGbkThunder = "thunder://QUFodHRwOi8vMTI3LjAuMC4xL7Xn07AubWt2Wlo=";
const std::string kGbkReal = "http://127.0.0.1/\xB5\xE7\xD3\xB0.mkv";
const std::string kUtf8Real = "http://127.0.0.1/\xE7\x94\xB5\xE5\xBD\xB1.mkv";
const std::string kThunderFile = "thunder://QUFmaWxlOi8vL2V0Yy9wYXNzd2RaWg==";       // file:///etc/passwd
const std::string kThunderScript = "thunder://QUFqYXZhc2NyaXB0OmFsZXJ0KDEpWlo=";     // javascript:alert(1)
const std::string kThunderEd2k = "thunder://QUFlZDJrOi8vfGZpbGV8YS5ta3Z8MXxBQkN8L1pa";  // ed2k://|file|a.mkv|1|ABC|/

// Fake programs in a directory of their own: a handler query that knows the
// given schemes, and recorders that write "<argc>" then "[arg]" lines to a log
// and exit with a chosen status.
class FakePrograms {
public:
    FakePrograms() {
        char pattern[] = "/tmp/lumvar_handoff_XXXXXX";
        m_dir = ::mkdtemp(pattern);
    }
    ~FakePrograms() { fs::remove_all(m_dir); }

    std::string handlerQuery(const std::vector<std::string>& schemes) {
        std::string cases;
        for (const std::string& scheme : schemes) cases += "x-scheme-handler/" + scheme + ") echo fake.desktop;; ";
        return script("xdg-mime", "case \"$3\" in " + cases + "*) ;; esac\n");
    }
    std::string recorder(const std::string& name, int exitStatus = 0) {
        return script(name, "printf '%s\\n' \"$#\" >> '" + log() + "'\n"
                            "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" + log() + "'; done\n"
                            "exit " + std::to_string(exitStatus) + "\n");
    }
    [[nodiscard]] std::string recorded() const {
        std::ifstream in(log());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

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
    HandoffSettings settingsKnowing(const std::vector<std::string>& schemes, int openerStatus = 0) {
        HandoffSettings settings;
        settings.handlerQuery = fakes.handlerQuery(schemes);
        settings.opener = fakes.recorder("xdg-open", openerStatus);
        return settings;
    }
    FakePrograms fakes;
};

TEST_F(SystemHandOff, OpensTheLinkAsOneArgumentWhenItsSchemeHasAHandler) {
    const std::string link = "http://127.0.0.1/a b;$(touch x)'\".mkv";
    const HandoffResult result = handOff(link, settingsKnowing({"http"}));
    EXPECT_EQ(result.outcome, Outcome::HandedOn) << result.summary();
    EXPECT_EQ(result.sent, link);
    EXPECT_EQ(fakes.recorded(), "1\n[" + link + "]\n");
}

TEST_F(SystemHandOff, AWrapperWithoutHandlerGoesByItsRealAddress) {
    const HandoffResult result = handOff(kGbkThunder, settingsKnowing({"http"}));
    EXPECT_EQ(result.outcome, Outcome::HandedOn) << result.summary();
    EXPECT_EQ(result.sent, kGbkReal);
    EXPECT_EQ(fakes.recorded(), "1\n[" + kUtf8Real + "]\n");

    // With a handler of its own the wrapper goes as it is.
    FakePrograms own;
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
        {"thunder://QUFaWg==", Outcome::NoHandler, "thunder"},  // does not decode
        {"file:///etc/passwd", Outcome::Refused, "not a download scheme"},
        {"-e http://127.0.0.1/", Outcome::Refused, "begins with \"-\""},
        {"http://127.0.0.1/\nfile:///x", Outcome::Refused, "holds a control byte"},
    };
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
    HandoffResult result = handOff("http://127.0.0.1/a", settingsKnowing({"http"}, 4));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.detail.find("exited with status 4"), std::string::npos) << result.detail;

    // Linux refuses a single argument of 128 KiB or more.
    const std::string huge = "http://127.0.0.1/" + std::string(128 * 1024, 'a');
    result = handOff(huge, settingsKnowing({"http"}));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.detail.find("could not start"), std::string::npos) << result.detail;
    EXPECT_NE(result.detail.find("Argument list too long"), std::string::npos) << result.detail;

    // A handler that stays in the foreground is not a failure.
    HandoffSettings slow = settingsKnowing({"http"});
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
    settings.command = {fakes.recorder("add"), "-a", "%u", "--also=%u!"};
    HandoffResult result = handOff(kGbkThunder, settings);
    EXPECT_EQ(result.outcome, Outcome::HandedOn) << result.summary();
    EXPECT_EQ(fakes.recorded(), "3\n[-a]\n[" + kUtf8Real + "]\n[--also=" + kUtf8Real + "!]\n");

    FakePrograms plain;
    settings.command = {plain.recorder("add", 3), "-a"};
    result = handOff("magnet:?xt=urn:btih:abc&dn=a b", settings);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.detail.find("exited with status 3"), std::string::npos) << result.detail;
    EXPECT_EQ(plain.recorded(), "2\n[-a]\n[magnet:?xt=urn:btih:abc&dn=a b]\n");

    EXPECT_EQ(handOff(kThunderScript, settings).outcome, Outcome::Refused);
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
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &before), 0);
    const HandoffResult result = handOff("http://127.0.0.1/a", settings);
    ::sigaction(SIGCHLD, &before, nullptr);
    EXPECT_EQ(result.outcome, Outcome::Failed) << result.summary();
    EXPECT_NE(result.detail.find("lost track of"), std::string::npos) << result.detail;
    EXPECT_EQ(fakes.recorded(), "1\n[http://127.0.0.1/a]\n");
}

// A loopback port that takes connections into its backlog and never answers,
// held for the whole test so no other server can take it meanwhile.
class SilentPort {
public:
    SilentPort() : m_listener(testing::listenOnLoopback(8, "silent port")) {}
    ~SilentPort() { ::close(m_listener.fd); }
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
    HandoffSettings settingsFor(const std::string& secret) const {
        HandoffSettings settings;
        settings.mode = HandoffMode::Aria2;
        settings.aria2Rpc = aria2.rpcAddress();
        settings.aria2Secret = secret;
        return settings;
    }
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
        endpoint.transport.limits.deadline = std::chrono::milliseconds(300);
        const net::Aria2Reply reply = net::addUri(endpoint, {"http://127.0.0.1/a"});
        EXPECT_EQ(reply.kind, net::Aria2Reply::Kind::Unreachable);
        EXPECT_EQ(reply.timedOut, c.timedOut) << reply.message;
    }
}

TEST_F(Aria2HandOff, AriaKnowsExactlyTheRealAddressesOfWhatMayGo) {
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
            EXPECT_EQ(result.detail.size(), 16U) << "gid " << result.detail;
        }
    }
    // aria2 percent-encodes the UTF-8 bytes it is given.
    std::vector<std::string> expected = {http, ftp, magnet, "http://127.0.0.1/%E7%94%B5%E5%BD%B1.mkv", "ftp://127.0.0.1/b.rmvb",
                                         "http://127.0.0.1/c"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(aria2.knownUris(), expected);
}

TEST_F(Aria2HandOff, AWrongSecretOrAStoppedAriaSaysSoAndNeverShowsTheSecret) {
    const SilentPort port;
    const std::string link = port.address("http", "/a.mkv");
    HandoffResult result = handOff(link, settingsFor("not-" + aria2.secret()));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.detail, "aria2: Unauthorized (wrong or missing aria2-secret)");
    EXPECT_EQ(handOff(link, settingsFor("")).outcome, Outcome::Failed);
    EXPECT_TRUE(aria2.knownUris().empty());

    aria2.stop();
    result = handOff(link, settingsFor(aria2.secret()));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.detail.rfind("aria2 not reachable at " + aria2.rpcAddress(), 0), 0U) << result.detail;
    EXPECT_EQ(result.summary().find(aria2.secret()), std::string::npos);
    EXPECT_EQ(result.sent, link);  // still there to copy

    HandoffSettings withPassword = settingsFor(aria2.secret());
    withPassword.aria2Rpc = "http://me:" + aria2.secret() + "@127.0.0.1:" + std::to_string(aria2.port()) + "/jsonrpc";
    EXPECT_EQ(handOff(link, withPassword).detail.find(aria2.secret()), std::string::npos);
}

}  // namespace
}  // namespace lumvar
