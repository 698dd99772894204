// A whole window program, as main() makes it from its command line, its
// environment and its settings file (windowProgramParts, startMainWindow),
// offscreen inside the test's loop: its start-up, a real search and a link
// window against the demo site and raw servers on loopback. What the settings
// change on the wire: the proxy every request goes through, which site the
// search goes to, the deadlines, IPv6 literals.
#include "gui/window_program.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>

#include "programs/lumvar/command_line.h"
#include "gui/link_window.h"
#include "gui/status_texts.h"
#include "tests/core/site/search_page_fixtures.h"
#include "tests/support/gui_test_helpers.h"
#include "tests/support/loopback_server.h"
#include "tests/support/raw_server.h"
#include "tests/support/recording_proxy.h"
#include "tests/support/settings_fixtures.h"
#include "core/text/gbk_literals.h"
#include "core/text/text_ops.h"
#include "programs/demo_site/demo_site.h"

namespace lumvar::gui {
namespace {

using demo::DemoSite;
using test::RawServer;
using test::RecordingProxy;
using Clock = std::chrono::steady_clock;

std::string hostOf(int port) { return "127.0.0.1:" + std::to_string(port); }

struct LinkWindowSeen {
    bool opened = false;
    std::string status;  // GBK
    int rows = 0;
};

class WholeWindowProgram : public ::testing::Test {
protected:
    void TearDown() override { stop(); }

    // Starts the window program as main() would for `arguments` (after the
    // program's name) and the environment `variables`; the delays are cut short.
    void start(const std::vector<std::string>& arguments, std::map<std::string, std::string> variables = {}) {
        stop();
        QStringList line = {QStringLiteral("lumvar")};
        for (const std::string& argument : arguments) line << QString::fromStdString(argument);
        const WindowCommandLine commandLine = parseWindowCommandLine(line);
        ASSERT_EQ(commandLine.action, WindowCommandLine::Action::Run) << commandLine.text.toStdString();
        m_environment = std::move(variables);
        messages.clear();
        const settings::Settings settings = settings::loadSettings(
            commandLine.settings,
            [this](const char* name) -> const char* {
                const auto found = m_environment.find(name);
                return found == m_environment.end() ? nullptr : found->second.c_str();
            },
            [this](const std::string& message) { messages.push_back(message); });
        ProgramParts parts = windowProgramParts(settings);
        parts.timings = testing::fastTimings();
        program = std::make_unique<Program>(parts);
        window = startMainWindow(*program, parts);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, lumvar::testing::kWindowWaitMs));
    }

    void stop() {
        if (!program) return;
        EXPECT_TRUE(program->waitForIdle());
        delete window.data();
        program.reset();
    }

    // The start-up's two fetches ended.
    bool startUpDone() { return program->waitForIdle(std::chrono::seconds(20)); }

    // Types `keyword`, presses the button and waits for the search to end;
    // gives the final status (GBK).
    std::string search(const QString& keyword) {
        window->keywordBox()->setText(keyword);
        QTest::mouseClick(window->searchButton(), Qt::LeftButton);
        EXPECT_TRUE(program->waitForIdle(std::chrono::seconds(20)));
        return testing::gbkTextOf(window->statusLabel());
    }

    // Opens the first result with Enter, as a user does, and reads the link
    // window once its worker has ended; closes it.
    LinkWindowSeen openFirstResult() {
        LinkWindowSeen seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* links = qobject_cast<LinkWindow*>(widget);
                if (links == nullptr || !links->isVisible() || program->runningWorkers() > 0) continue;
                seen.opened = true;
                seen.status = testing::gbkTextOf(links->linkStatusLabel());
                seen.rows = links->linkList()->rowCount();
                poll.stop();
                links->close();
                return;
            }
        });
        poll.start(10);
        window->resultList()->selectRow(0);
        window->resultList()->setFocus();
        QTest::keyClick(window->resultList(), Qt::Key_Return);  // returns once the window is closed
        return seen;
    }

    std::unique_ptr<Program> program;
    QPointer<MainWindow> window;
    std::vector<std::string> messages;

private:
    std::map<std::string, std::string> m_environment;
};

// 星河 as typed, and as the search posts it.
const QString kStarwatch = QString::fromUtf8("星河");
constexpr std::string_view kStarwatchKeyword = "%D0%C7%BA%D3";
// The downloads on the first result's detail page (/movie/12).
// Its downloads as the link window counts them: four links, the FTP one the
// address its thunder link carries, so one row.
constexpr int kStarwatchLinks = 3;

// One start-up (settings and version files), a search and a link window: every
// request reaches the proxy, in absolute form, whichever source names it; with
// no proxy setting, the environment's http_proxy does.
TEST_F(WholeWindowProgram, EveryRequestGoesThroughTheProxyFromEverySource) {
    DemoSite site;
    RecordingProxy proxy;
    const std::string proxyAddress = proxy.address();
    const test::TempConfig config("proxy = " + proxyAddress + "\n");
    const std::vector<std::string> hosts = {"--maker-host", hostOf(site.makerPort()), "--update-host",
                                            hostOf(site.updatePort())};
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        const char* httpProxy;  // the process's http_proxy; nullptr: unset
    } cases[] = {
        {"--proxy", {"--proxy", proxyAddress}, {}, nullptr},
        {"LUMVAR_PROXY", {}, {{"LUMVAR_PROXY", proxyAddress}}, nullptr},
        {"proxy = in the settings file", {"--config", config.path()}, {}, nullptr},
        {"http_proxy without a setting", {}, {}, proxyAddress.c_str()},
    };
    const std::string maker = "http://" + hostOf(site.makerPort());
    std::vector<std::string> expected = {
        "GET " + maker + "/tulvex/dizhi.html HTTP/1.0",
        "GET http://" + hostOf(site.updatePort()) + "/soft/tulvex/version.html HTTP/1.0",
        "POST " + maker + "/search.asp?keyword=" + std::string(kStarwatchKeyword) + " HTTP/1.1",
        "GET " + maker + "/movie/12 HTTP/1.1",
    };
    std::ranges::sort(expected);
    std::size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScopedEnv noProxies[] = {{"http_proxy", c.httpProxy}, {"HTTP_PROXY", nullptr},
                                             {"https_proxy", nullptr},    {"HTTPS_PROXY", nullptr},
                                             {"all_proxy", nullptr},      {"ALL_PROXY", nullptr},
                                             {"no_proxy", nullptr},       {"NO_PROXY", nullptr}};
        std::vector<std::string> arguments = hosts;
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        start(arguments, c.environment);
        ASSERT_TRUE(startUpDone());
        EXPECT_EQ(program->state.searchBaseUrl.get(), site.searchBaseUrl());
        EXPECT_EQ(search(kStarwatch), countStatusText(2));
        const LinkWindowSeen links = openFirstResult();
        EXPECT_TRUE(links.opened);
        EXPECT_EQ(links.status, countStatusText(kStarwatchLinks));
        EXPECT_TRUE(messages.empty());

        const std::vector<std::string> lines = proxy.requestLines();
        std::vector<std::string> fresh(lines.begin() + static_cast<long>(seen), lines.end());
        seen = lines.size();
        std::ranges::sort(fresh);
        EXPECT_EQ(fresh, expected);
    }
}

// --site-host, the settings file's site-host and an IPv6 site host each send
// the window's search to their site: the maker's settings file is empty, so
// the built-in search address is used. A real search lists the rows, and the
// link window follows the site too.
TEST_F(WholeWindowProgram, TheSiteHostOptionAndTheSettingsFileEachRedirectTheSearch) {
    const test::ScopedEnv noProxy("http_proxy", nullptr);
    RawServer emptyMaker(test::replyWith(test::okReply("")));
    DemoSite optionSite;
    DemoSite fileSite;
    const std::string empty = hostOf(emptyMaker.port());
    const test::TempConfig config("[lumvar]\nmaker-host = " + empty + "\nupdate-host = " + empty +
                                  "\nsite-host = " + hostOf(fileSite.makerPort()) + "\n");
    RawServer front(RawServer::OnIpv6{}, test::forwardingTo(optionSite.makerPort()));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const DemoSite& site;
        std::string searchBase;
    };
    std::vector<Case> cases = {
        {"--site-host",
         {"--maker-host", empty, "--update-host", empty, "--site-host", hostOf(optionSite.makerPort())},
         optionSite,
         optionSite.searchBaseUrl()},
        {"settings file", {"--config", config.path()}, fileSite, fileSite.searchBaseUrl()},
        {"--site-host over the settings file",
         {"--config", config.path(), "--site-host", hostOf(optionSite.makerPort())},
         optionSite,
         optionSite.searchBaseUrl()},
    };
    const std::string v6 = "[::1]:" + std::to_string(front.port());
    if (front.listening()) {
        cases.push_back({"--site-host [::1]:PORT",
                         {"--config", config.path(), "--site-host", v6},
                         optionSite,
                         "http://" + v6 + "/search.asp?keyword="});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int optionSearches = optionSite.searchCount();
        const int fileSearches = fileSite.searchCount();
        start(c.arguments);
        ASSERT_TRUE(startUpDone());
        EXPECT_EQ(program->state.searchBaseUrl.get(), c.searchBase);
        EXPECT_EQ(search(kStarwatch), countStatusText(2));
        EXPECT_EQ(window->resultList()->rowCount(), 2);
        EXPECT_EQ(optionSite.searchCount() - optionSearches, &c.site == &optionSite ? 1 : 0);
        EXPECT_EQ(fileSite.searchCount() - fileSearches, &c.site == &fileSite ? 1 : 0);
        const LinkWindowSeen links = openFirstResult();
        EXPECT_EQ(links.status, countStatusText(kStarwatchLinks));
        EXPECT_EQ(messages, std::vector<std::string>{});
    }
    if (!front.listening()) GTEST_SKIP() << "no IPv6 loopback here: the [::1] row did not run";
}

// A search pressed while the maker's settings file is still on its way goes
// to the built-in search address (the site host's), not to the keyword alone
// as a host; the file's address takes over once it arrives.
TEST_F(WholeWindowProgram, ASearchBeforeTheSettingsFileArrivesUsesTheBuiltInAddress) {
    const test::ScopedEnv noProxy("http_proxy", nullptr);
    DemoSite builtIn;
    DemoSite fromFile;
    std::atomic<bool> release{false};
    RawServer slowMaker([&](test::RawConnection& connection) {
        (void)connection.readRequest();
        while (!release.load()) {
            if (!connection.pause(std::chrono::milliseconds(10))) return;
        }
        connection.send(test::okReply(fromFile.searchBaseUrl()));
    });
    RawServer emptyUpdate(test::replyWith(test::okReply("")));
    start({"--maker-host", hostOf(slowMaker.port()), "--update-host", hostOf(emptyUpdate.port()),
           "--site-host", hostOf(builtIn.makerPort()), "--file-timeout", "60"});
    ASSERT_TRUE(testing::waitFor([&] { return slowMaker.requests().size() == 1; }, 20'000));

    window->keywordBox()->setText(kStarwatch);
    QTest::mouseClick(window->searchButton(), Qt::LeftButton);
    EXPECT_TRUE(testing::waitFor(
        [&] { return testing::gbkTextOf(window->statusLabel()) == countStatusText(2); }, 20'000));
    EXPECT_EQ(builtIn.searchCount(), 1);
    EXPECT_EQ(window->resultList()->rowCount(), 2);

    release = true;
    ASSERT_TRUE(startUpDone());
    EXPECT_EQ(program->state.searchBaseUrl.get(), fromFile.searchBaseUrl());
    EXPECT_EQ(search(kStarwatch), countStatusText(2));
    EXPECT_EQ(fromFile.searchCount(), 1);
    EXPECT_EQ(builtIn.searchCount(), 1);
}

// file-timeout ends a settings file that drips without end, and the start-up
// goes on with the built-in search address as for an empty file;
// page-timeout ends a search page and a detail page that drip, each as a
// failure in red.
TEST_F(WholeWindowProgram, TheSettingsDeadlinesEndRequestsThatNeverEnd) {
    const test::ScopedEnv noProxy("http_proxy", nullptr);
    RawServer drippingMaker(test::dripping());
    RawServer emptyUpdate(test::replyWith(test::okReply("")));
    DemoSite site;
    const Clock::time_point start = Clock::now();
    this->start({"--maker-host", hostOf(drippingMaker.port()), "--update-host", hostOf(emptyUpdate.port()),
                 "--site-host", hostOf(site.makerPort()), "--file-timeout", "1"});
    ASSERT_TRUE(startUpDone());
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(took, 1.0);
    EXPECT_LT(took, 5.0);
    EXPECT_EQ(program->state.searchBaseUrl.get(), site.searchBaseUrl());
    EXPECT_EQ(search(kStarwatch), countStatusText(2));

    // A search page that drips, then a result whose detail page drips.
    RawServer drippingPage(test::dripping());
    RawServer drippingDetail(test::dripping());
    testing::LoopbackServer results;
    results.serve(
        "/search.asp",
        testing::resultsPage({{"Name", "Kind", "Res", "2016-06-01", drippingDetail.url("/movie/1")}}));
    RawServer maker(test::replyWith(test::okReply(results.url("/search.asp?keyword="))));
    this->start({"--maker-host", hostOf(maker.port()), "--update-host", hostOf(emptyUpdate.port()),
                 "--page-timeout", "1"});
    ASSERT_TRUE(startUpDone());
    EXPECT_EQ(search(kStarwatch), countStatusText(1));
    Clock::time_point opened = Clock::now();
    const LinkWindowSeen links = openFirstResult();
    double linkTook = std::chrono::duration<double>(Clock::now() - opened).count();
    EXPECT_EQ(links.status, text::gbk::kSiteUnreachableText);
    EXPECT_EQ(links.rows, 0);
    EXPECT_GE(linkTook, 1.0);
    EXPECT_LT(linkTook, 5.0);

    program->state.searchBaseUrl.set(drippingPage.url("/s?k="));
    opened = Clock::now();
    EXPECT_EQ(search(kStarwatch),
              text::concatText(text::gbk::kSiteUnreachableText, text::gbk::kEarlierRowsNote));
    linkTook = std::chrono::duration<double>(Clock::now() - opened).count();
    EXPECT_GE(linkTook, 1.0);
    EXPECT_LT(linkTook, 5.0);
    EXPECT_EQ(testing::colourOf(window->statusLabel()), kRed);
    EXPECT_EQ(window->resultList()->rowCount(), 1);
}

}  // namespace
}  // namespace lumvar::gui
