/*
 * Exercises the start of the window against loopback servers: the search address taken from a
 * fetched reply, the version check with its prompt, and the workers that run both. The address
 * tests call the loader directly and read the result from program.state. The version tests run the
 * check on a worker while the test's own thread keeps serving GUI events, because a worker's calls
 * into the window wait for that thread. Workers capture the test's locals by reference, so a test
 * has to see the Program idle or ended before those locals go.
 */
#include "gui/startup.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "programs/lumvar/command_line.h"
#include "gui/program.h"
#include "core/settings/startup_rules.h"
#include "gui/window_ops.h"
#include "tests/support/gui_test_helpers.h"
#include "tests/support/loopback_server.h"
#include "tests/support/recording_opener.h"
#include "core/text/gbk_literals.h"

namespace lumvar::gui {
namespace {

using testing::RecordingOpener;
using testing::refusedUrl;

// Nothing is trimmed: the trailing CRLF of the reply is still part of the stored address.
TEST(RemoteSettings, TheFilesTextBecomesTheSearchAddressUnchanged) {
    testing::LoopbackServer maker;
    maker.serve("/tulvex/dizhi.html", "http://films.example/search.asp?keyword=\r\n");
    Program program;
    loadRemoteSettings(program, maker.url("/tulvex/dizhi.html"), "http://unused.example/");
    EXPECT_EQ(program.state.searchBaseUrl.get(), "http://films.example/search.asp?keyword=\r\n");
}

// Three replies count as no address: an empty body, a body whose first byte is NUL, and a refused
// connection. In all of them the fallback replaces whatever the state held before.
TEST(RemoteSettings, AnEmptyOrMissingReplyGivesTheDefaultAddress) {
    const std::string fallback = "http://site.example:8080/search.asp?keyword=";
    testing::LoopbackServer maker;
    maker.serve("/tulvex/dizhi.html", "");
    // The explicit length of 6 keeps the NUL and the five letters after it. Without it the string
    // would end at the NUL and only repeat the empty case.
    maker.serve("/nul.html", std::string("\0after", 6));
    for (const std::string& url :
         {maker.url("/tulvex/dizhi.html"), maker.url("/nul.html"), refusedUrl("/tulvex/dizhi.html")}) {
        SCOPED_TRACE(url);
        Program program;
        // A value that is neither empty nor the fallback, so the check below passes only if the
        // loader really wrote the address.
        program.state.searchBaseUrl.set("stale");
        loadRemoteSettings(program, url, fallback);
        EXPECT_EQ(program.state.searchBaseUrl.get(), fallback);
    }
}

// lumvar's command line and the settings file each point the window's start
// at another site: the maker answers with an empty settings file, so the
// search goes to the site host's built-in address.
TEST(RemoteSettings, TheSiteHostOptionAndTheSettingsFileEachRedirectTheSearch) {
    testing::LoopbackServer maker;
    maker.serve("/tulvex/dizhi.html", "");
    // These two servers serve no page. Only their ports matter, as two distinct hosts that show
    // which source the address came from.
    testing::LoopbackServer optionSite;
    testing::LoopbackServer fileSite;
    const auto host = [](const testing::LoopbackServer& server) {
        return "127.0.0.1:" + std::to_string(server.port());
    };
    // A writable array, since mkstemp puts the real name in place of the X's; the second case then
    // passes that name to --config.
    char config[] = "/tmp/lumvar-startup-conf-XXXXXX";
    const int fd = mkstemp(config);
    ASSERT_GE(fd, 0);
    const std::string text = "maker-host = " + host(maker) + "\nsite-host = " + host(fileSite) + "\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);

    // The arguments start with the program's name, as a real command line does; site is the host
    // and port expected in the final search address.
    struct Case {
        const char* name;
        QStringList arguments;
        std::string site;
    } cases[] = {
        {"options",
         {QStringLiteral("lumvar"), QStringLiteral("--maker-host"), QString::fromStdString(host(maker)),
          QStringLiteral("--site-host"), QString::fromStdString(host(optionSite))},
         host(optionSite)},
        {"settings file",
         {QStringLiteral("lumvar"), QStringLiteral("--config"), QString::fromLatin1(config)},
         host(fileSite)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowCommandLine commandLine = parseWindowCommandLine(c.arguments);
        ASSERT_EQ(commandLine.action, WindowCommandLine::Action::Run);
        std::vector<std::string> messages;
        // The first callback answers null to whatever it is asked, so the outcome rests on the
        // command line and the file it names. The second collects messages, and a clean load must
        // leave none.
        const settings::Settings settings = settings::loadSettings(
            commandLine.settings, [](const char*) -> const char* { return nullptr; },
            [&messages](const std::string& message) { messages.push_back(message); });
        EXPECT_TRUE(messages.empty());
        const settings::StartupAddresses addresses = settings::startupAddresses(settings);
        Program program;
        program.state.searchBaseUrl.set("stale");
        loadRemoteSettings(program, addresses.settingsUrl, addresses.defaultSearchBase);
        EXPECT_EQ(program.state.searchBaseUrl.get(), "http://" + c.site + "/search.asp?keyword=");
    }
    unlink(config);
}

// The test is for difference, not for order: with 20160610 as the own date, 20150101 counts as
// another version just as 20170101 does. The length must be exactly eight bytes, so 20170101 with
// CRLF, ten bytes, does not count.
TEST(UpdateCheck, OnlyAnotherEightByteDateCountsAsANewVersion) {
    // In the last row the literal is split after the NUL because an octal escape takes up to three
    // digits: joined, the NUL and the digits 0101 would read as byte 1 followed by 01. The length
    // 9 is four digits, the NUL and four digits.
    struct Case {
        const char* name;
        std::string reply;
        bool other;
    } cases[] = {
        {"same date", "20160610", false},
        {"later date", "20170101", true},
        {"earlier date", "20150101", true},
        {"seven bytes", "2016061", false},
        {"date and CRLF", "20160610\r\n", false},
        {"other date and CRLF", "20170101\r\n", false},
        {"empty", "", false},
        {"NUL inside",
         std::string("2017\0"
                     "0101",
                     9),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings::isOtherVersion(c.reply, "20160610"), c.other);
    }
}

// Follows the whole path of a differing date: the window is disabled, the prompt appears, and
// after its dismissal the home page is opened and the window closes once the close delay has
// passed.
TEST(UpdateCheck, ANewVersionDisablesPromptsOpensTheHomePageAndCloses) {
    RecordingOpener opener;
    testing::LoopbackServer update;
    update.serve("/soft/tulvex/version.html", "20170101");
    Timings timings = testing::fastTimings();
    timings.updateCloseDelay = std::chrono::milliseconds(300);
    Program program(timings);
    program.state.buildDate.set("20160610");

    // Created with new and watched through a QPointer, because closing deletes the window and the
    // pointer turning null is how the test sees it.
    QPointer<MainWindow> window = new MainWindow;
    window->show();
    // The controls and the address are taken here, on the GUI thread, when the lambda is built;
    // the worker receives finished values and does not touch the window object for them.
    program.startWorker([&, main = window->controls(),
                         url = update.url("/soft/tulvex/version.html")](const std::stop_token& stop) {
        checkForUpdate(program, stop, main, url, "http://maker.example");
    });

    testing::MessageSeen seen;
    QMessageBox* box = testing::waitForMessageBox(15000);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(window->isEnabled());
    // The prompt belongs to the window it disabled (so it stays above it),
    // and is the one thing left to press.
    EXPECT_EQ(box->parentWidget(), window.data());
    // Qt does not let a child that is not a window be enabled while its parent is disabled, so the
    // box must be a window of its own to stay pressable.
    EXPECT_TRUE(box->isWindow());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(box->isEnabled());
    testing::dismissNextMessageBox(&seen);
    QElapsedTimer sinceDismissed;
    sinceDismissed.start();
    ASSERT_TRUE(testing::waitFor([&] { return window.isNull(); }, 10000));
    // The close delay is set to 300 ms above; 280 leaves 20 ms of slack between this clock and the
    // worker's delay.
    EXPECT_GE(sinceDismissed.elapsed(), 280);
    EXPECT_TRUE(program.waitForIdle());

    EXPECT_EQ(seen.text, text::gbk::kUpdatePromptText);
    EXPECT_EQ(seen.title, text::gbk::kUpdatePromptTitle);
    EXPECT_EQ(opener.recorded(1), "1|http://maker.example\n");
}

TEST(UpdateCheck, ClosingTheWindowOverThePromptEndsTheCheckWithoutOpeningAnything) {
    RecordingOpener opener;
    testing::LoopbackServer update;
    update.serve("/soft/tulvex/version.html", "20170101");
    Program program(testing::fastTimings());
    program.state.buildDate.set("20160610");

    QPointer<MainWindow> window = new MainWindow;
    window->show();
    program.startWorker([&, main = window->controls(),
                         url = update.url("/soft/tulvex/version.html")](const std::stop_token& stop) {
        checkForUpdate(program, stop, main, url, "http://maker.example");
    });
    // Held in a QPointer because the box goes away together with its window, and the wait below
    // needs to see both become null.
    QPointer<QMessageBox> box = testing::waitForMessageBox(15000);
    ASSERT_FALSE(box.isNull());
    window->close();
    ASSERT_TRUE(testing::waitFor([&] { return window.isNull() && box.isNull(); }, 10000));
    // The check must have ended before the record is read, or an opening that came late would go
    // unnoticed.
    EXPECT_TRUE(program.waitForIdle());
    EXPECT_EQ(opener.recorded(0), "");
}

TEST(UpdateCheck, TheSameDateLeavesTheWindowAlone) {
    testing::LoopbackServer update;
    update.serve("/soft/tulvex/version.html", "20160610");
    Program program(testing::fastTimings());
    program.state.buildDate.set("20160610");
    MainWindow window;
    window.show();
    program.startWorker([&, main = window.controls(),
                         url = update.url("/soft/tulvex/version.html")](const std::stop_token& stop) {
        checkForUpdate(program, stop, main, url, "http://maker.example");
    });
    // Once idle, the check has run to its end, so an enabled window and no box mean that it chose
    // to do nothing. It also ends the worker's use of the window before that leaves scope.
    ASSERT_TRUE(program.waitForIdle());
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(testing::visibleMessageBoxCount(), 0);
}

TEST(InitMainWindow, ResetsTheFlagsAndStartsBothWorkersWithoutWaiting) {
    testing::LoopbackServer maker;
    maker.serve("/tulvex/dizhi.html", "http://site.example/s?k=");
    maker.serve("/soft/tulvex/version.html", "20160610");
    Program program(testing::fastTimings());
    // Both flags start as true so that finding them false afterwards proves the reset.
    program.state.searchFinished = true;
    program.state.keywordBoxCleared = true;
    program.state.searchBaseUrl.set("");

    MainWindow window;
    window.show();
    QElapsedTimer clock;
    clock.start();
    initMainWindow(program, window,
                   {maker.url("/tulvex/dizhi.html"), maker.url("/soft/tulvex/version.html"),
                    "http://maker.example", "http://site.example/search.asp?keyword="});
    EXPECT_LT(clock.elapsed(), 10000);  // the workers run on: no wait for their replies
    EXPECT_FALSE(program.state.searchFinished.load());
    EXPECT_FALSE(program.state.keywordBoxCleared.load());
    // The test never sets this date, so it comes from initMainWindow. The version page serves the
    // same one, which keeps the prompt from appearing.
    EXPECT_EQ(program.state.buildDate.get(), "20160610");
    EXPECT_TRUE(
        testing::waitFor([&] { return program.state.searchBaseUrl.get() == "http://site.example/s?k="; }));
    // The window is usable while the update check waits.
    QTest::keyClicks(window.keywordBox(), QStringLiteral("ok"));
    EXPECT_EQ(window.keywordBox()->text(), QStringLiteral("ok"));
    // One request for each page shows that both workers did fetch.
    EXPECT_TRUE(testing::waitFor([&] { return maker.requestCount() == 2; }));
    EXPECT_TRUE(program.waitForIdle());
}

// The one place the real delays are written down; every other test runs them
// cut short (testing::fastTimings).
TEST(Timings, TheDefaultsAreTheProgramsOwnDelays) {
    using std::chrono::milliseconds;
    const Timings timings;
    EXPECT_EQ(timings.pageSettle, milliseconds(1000));
    EXPECT_EQ(timings.finalStatusDelay, milliseconds(500));
    EXPECT_EQ(timings.updateNoticeDelay, milliseconds(5000));
    EXPECT_EQ(timings.updateCloseDelay, milliseconds(1500));
    EXPECT_EQ(timings.indicatorPause, milliseconds(200));
}

// The first worker pauses for an hour after setting the label and the second returns at once, so
// the count settles at one. The short wait for idle then has to fail, and only the Program's end
// can release the first worker.
TEST(ProgramWorkers, WaitForIdleServesTheGuiThreadAndAStopCutsPausesShort) {
    auto program = std::make_unique<Program>();
    MainWindow window;
    std::atomic<bool> stoppedEarly{false};
    program->startWorker([&, label = QPointer<QLabel>(window.statusLabel())](const std::stop_token& stop) {
        ops::setText(label, "from a worker");  // waits for the GUI thread
        stoppedEarly = !pauseUnlessStopped(stop, std::chrono::hours(1));
    });
    program->startWorker([](const std::stop_token&) {});
    ASSERT_TRUE(testing::waitFor([&] { return program->runningWorkers() == 1; }));
    EXPECT_FALSE(program->waitForIdle(std::chrono::milliseconds(20)));
    EXPECT_EQ(testing::gbkTextOf(window.statusLabel()), "from a worker");
    // Ending the Program here stops the pause and waits for the worker, so stoppedEarly is final
    // when it is read, and the window and the flag outlive the worker that uses them.
    program.reset();
    EXPECT_TRUE(stoppedEarly.load());
}

// A worker that starts another while the Program goes away (a search starting
// its indicator, say): the new one is stopped too, and the end does not wait
// for its long pause.
TEST(ProgramWorkers, AWorkerStartedDuringTheEndIsStoppedToo) {
    auto program = std::make_unique<Program>();
    Program& running = *program;  // reset() empties the pointer before the end
    std::atomic<bool> secondStopped{false};
    // The pause gives way to the stop request, so the second worker is started only once the end
    // has begun.
    running.startWorker([&](const std::stop_token& stop) {
        (void)pauseUnlessStopped(stop, std::chrono::hours(1));
        // The first worker may return while this one still runs. The captured references lead to
        // the test's own variables, not to the outer lambda, so they stay valid.
        running.startWorker([&](const std::stop_token& inner) {
            secondStopped = !pauseUnlessStopped(inner, std::chrono::hours(1));
        });
    });
    program.reset();
    EXPECT_TRUE(secondStopped.load());
}

}  // namespace
}  // namespace lumvar::gui
