// The lumvar-demo-site program as a newcomer runs it: options, the lines it
// prints, serving, and ending on SIGTERM.

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "tests/support/child_process.h"

namespace {

// lumvar-demo-site as a child process, its output and errors on pipes.
class Program : public lumvar::testing::ChildProcess {
public:
    // Both helpers are static because they run while the base class is being constructed, before
    // this class's own members exist.
    explicit Program(std::vector<std::string> args)
        : ChildProcess(withExecutable(std::move(args)), withProxies()) {}

    static lumvar::testing::ChildOptions withProxies() {
        lumvar::testing::ChildOptions options;
        options.withoutProxies = false;
        return options;
    }

    // The rest of standard output / error, up to their ends.
    [[nodiscard]] std::string readAllOutput() {
        readRest();
        return m_out;
    }
    [[nodiscard]] std::string readAllErrors() {
        readRest();
        return m_err;
    }

private:
    // The executable goes in front of the options, so tests list only the arguments they care
    // about.
    static std::vector<std::string> withExecutable(std::vector<std::string> args) {
        args.insert(args.begin(), LUMVAR_DEMO_SITE_EXE);
        return args;
    }
    // Drains both pipes once and keeps the texts, so the two accessors can be called in either
    // order or repeatedly. Lines already taken with readLine are not part of the result.
    void readRest() {
        if (m_read) return;
        m_read = true;
        readBoth(m_out, m_err);
    }

    bool m_read = false;
    std::string m_out;
    std::string m_err;
};

// The port of the first "http://127.0.0.1:PORT/" in `line`, or 0.
int portIn(const std::string& line) {
    const std::string head = "http://127.0.0.1:";
    const auto at = line.find(head);
    if (at == std::string::npos) return 0;
    return std::atoi(line.c_str() + at + head.size());
}

// A failed connection and a status other than 200 both give "(no reply)", so a comparison fails
// with a readable text.
std::string get(int port, const char* path) {
    httplib::Client client("127.0.0.1", port);
    const httplib::Result result = client.Get(path);
    return result && result->status == 200 ? result->body : "(no reply)";
}

TEST(DemoSiteProgramTest, ServesOnThePrintedPortsUntilTerminated) {
    // Port 0 asks for free ports, so parallel runs do not collide. The options appear both as
    // "--name value" and as "--name=value", and both forms must work.
    Program program(
        {"--maker-port", "0", "--update-port=0", "--version-date", "20991231", "--search-delay-ms", "0"});
    ASSERT_TRUE(program.started());
    // The order matters: the film site's line is printed first, then the update server's.
    const std::string makerLine = program.readLine();
    const std::string updateLine = program.readLine();
    EXPECT_EQ(makerLine.rfind("lumvar-demo-site: film site and settings on http://127.0.0.1:", 0), 0u)
        << makerLine;
    EXPECT_EQ(updateLine.rfind("lumvar-demo-site: update server on http://127.0.0.1:", 0), 0u) << updateLine;
    const int makerPort = portIn(makerLine);
    const int updatePort = portIn(updateLine);
    ASSERT_GT(makerPort, 0);
    ASSERT_GT(updatePort, 0);

    // The settings page must name the port actually bound, not the 0 that was requested.
    EXPECT_EQ(get(makerPort, "/tulvex/dizhi.html"),
              "http://127.0.0.1:" + std::to_string(makerPort) + "/search.asp?keyword=");
    EXPECT_EQ(get(updatePort, "/soft/tulvex/version.html"), "20991231");

    // The signal comes after both servers have answered, so an exit code of 0 shows an orderly end
    // from a serving state.
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(), 0);
}

TEST(DemoSiteProgramTest, EndsCleanlyOnInterrupt) {
    Program program({"--maker-port", "0", "--update-port", "0"});
    ASSERT_TRUE(program.started());
    // Both lines printed: both listeners are up.
    EXPECT_GT(portIn(program.readLine()), 0);
    EXPECT_GT(portIn(program.readLine()), 0);
    program.signal(SIGINT);
    EXPECT_EQ(program.wait(), 0);
}

TEST(DemoSiteProgramTest, HelpDescribesEveryOption) {
    Program program({"--help"});
    ASSERT_TRUE(program.started());
    // Reads to the end of the output before waiting, so the child cannot block on a full pipe.
    const std::string text = program.readAllOutput();
    for (const char* option :
         {"--maker-port", "--update-port", "--version-date", "--search-delay-ms", "--help"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(program.wait(), 0);
}

TEST(DemoSiteProgramTest, BadArgumentsAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* reason;
    };
    // Each reason names the option and, where a value was given, repeats it. "80a" checks that
    // trailing letters are refused instead of being read as 80.
    const Case cases[] = {
        {"unknown option", {"--bogus"}, "unknown option --bogus"},
        {"port too large", {"--maker-port", "70000"}, "bad value for --maker-port: 70000"},
        {"port not a number", {"--update-port=80a"}, "bad value for --update-port: 80a"},
        {"date of seven digits", {"--version-date", "2016061"}, "bad value for --version-date: 2016061"},
        {"date with letters", {"--version-date=2016061x"}, "bad value for --version-date: 2016061x"},
        {"negative delay", {"--search-delay-ms", "-5"}, "bad value for --search-delay-ms: -5"},
        {"missing value", {"--maker-port"}, "--maker-port needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program program(c.args);
        ASSERT_TRUE(program.started());
        // Bad arguments end with 2, apart from the 1 used when a port cannot be opened.
        EXPECT_EQ(program.wait(), 2);
        EXPECT_NE(program.readAllErrors().find(c.reason), std::string::npos);
    }
}

TEST(DemoSiteProgramTest, TakenPortEndsWithAnError) {
    httplib::Server holder;
    // The holder lives until the test ends, so the port stays occupied for the child's whole run.
    const int taken = holder.bind_to_any_port("127.0.0.1");
    ASSERT_GT(taken, 0);
    // Only the first port is taken; the update port is free, so the error must name the first.
    Program program({"--maker-port", std::to_string(taken), "--update-port", "0"});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.wait(), 1);
    EXPECT_NE(program.readAllErrors().find("cannot listen on 127.0.0.1:" + std::to_string(taken)),
              std::string::npos);
}

}  // namespace
