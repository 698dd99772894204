// The windows against servers that misbehave: searches with the real main
// window, link windows and the start-up workers each end with the documented
// status (a request without a reply says the site could not be reached; a
// broken reply reads as a page without results), and meanwhile the GUI thread
// never holds its events up for long (Heartbeat::limitMs).
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "gui/program.h"
#include "gui/startup.h"
#include "core/settings/startup_rules.h"
#include "gui/window_ops.h"
#include "gui/link_window.h"
#include "gui/search_actions.h"
#include "gui/status_texts.h"
#include "tests/hostile/heartbeat.h"
#include "tests/hostile/hostile_server.h"
#include "tests/core/site/search_page_fixtures.h"
#include "tests/support/gui_test_helpers.h"
#include "core/text/codepage.h"
#include "core/text/gbk_literals.h"

namespace lumvar {
namespace {

using testing::Heartbeat;
using testing::HostileServer;
namespace mode = testing::mode;

std::string countText(int count) { return gui::countStatusText(count); }

const std::vector<testing::Entry> kThree = {
    {"One", "Kind", "Res", "2016-06-01", "/m/1"},
    {"Two", "Kind", "Res", "2016-06-02", "/m/2"},
    {"Three", "Kind", "Res", "2016-06-03", "/m/3"},
};

// Every network row of the suite. Each ends a search with "nothing found" or
// with the failure text; those that never send a whole status line with the
// failure text.
const std::string_view kFailingModes[] = {
    mode::kSilent,   mode::kDribble,   mode::kEndless,       mode::kShort,       mode::kReset,
    mode::kBadChunk, mode::kHugeChunk, mode::kNegativeChunk, mode::kManyHeaders, mode::kLongHeaders,
    mode::kLoop,     mode::kToFile,    mode::kGzip,
};
bool sendsNoStatusLine(std::string_view path) { return path == mode::kSilent || path == mode::kDribble; }

// The limits the hostile rows are run under: a stalled transfer ends after a
// second, a body after 1 MiB.
net::Transport hostileTransport() {
    net::Transport transport;
    transport.limits.connectTimeout = std::chrono::seconds(20);
    transport.limits.lowSpeedTime = std::chrono::seconds(1);
    transport.limits.maxBodyBytes = std::size_t{1} << 20;
    return transport;
}

class HostileWindow : public ::testing::Test {
protected:
    void SetUp() override {
        program.state.searchFinished = true;
        program.state.keywordBoxCleared = true;
        window = new gui::MainWindow;
        gui::connectSearchActions(program, *window, [] {});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, lumvar::testing::kWindowWaitMs));
    }
    void TearDown() override {
        EXPECT_TRUE(program.waitForIdle());
        delete window.data();
    }

    // Searches `base` + "ab" and waits for the search to end; its final status.
    std::string search(const std::string& base) {
        program.state.searchBaseUrl.set(base);
        window->keywordBox()->setText(QStringLiteral("ab"));
        QTest::mouseClick(window->searchButton(), Qt::LeftButton);
        EXPECT_TRUE(program.waitForIdle(std::chrono::seconds(60)));
        return testing::gbkTextOf(window->statusLabel());
    }

    HostileServer server;
    gui::Program program{testing::fastTimings(), hostileTransport()};
    QPointer<gui::MainWindow> window;
};

TEST_F(HostileWindow, SearchesAgainstEveryHostileServerEndWithAFinalStatus) {
    const std::string unreachable = gui::failureStatusText({net::ReplyKind::NoReply, 0, {}}, false);
    for (const std::string_view path : kFailingModes) {
        SCOPED_TRACE(path);
        Heartbeat heartbeat;
        QElapsedTimer clock;
        clock.start();
        const std::string status = search(server.url(std::string(path) + "?keyword="));
        if (sendsNoStatusLine(path)) {
            EXPECT_EQ(status, unreachable);
        } else {
            // A body that broke off or hit the cap says the page was cut.
            EXPECT_TRUE(status == text::gbk::kNothingFoundText ||
                        status == gui::nothingFoundStatusText(true) || status == unreachable)
                << text::gbkToUtf8(status);
        }
        EXPECT_EQ(testing::colourOf(window->statusLabel()), gui::kRed);
        EXPECT_LT(clock.elapsed(), 20000);  // the limits end it; the server never would
        EXPECT_LE(heartbeat.longestHeldMs(), Heartbeat::limitMs());
        EXPECT_EQ(window->resultList()->rowCount(), 0);
    }
}

TEST_F(HostileWindow, SearchPagesWithNulBytesOrInUtf8) {
    const std::string page = testing::resultsPage(kThree);
    // A NUL after the region: the page text ends there, the rows before stay.
    server.serve("/nul-after",
                 page + std::string("\0", 1) + std::string(text::gbk::kUpdateTimeMarker) + "junk");
    // A NUL inside the region: its end marker is cut off, so no region.
    const std::size_t middle = page.find("Two");
    server.serve("/nul-inside", page.substr(0, middle) + std::string("\0", 1) + page.substr(middle));
    // The same page in UTF-8 holds no GBK result marker.
    server.serve("/utf8", text::gbkToUtf8(page));

    struct Case {
        const char* name;
        std::string path;
        std::string status;
        int rows;
    } cases[] = {
        {"NUL after the region", "/nul-after", countText(3), 3},
        {"NUL inside the region", "/nul-inside", std::string(text::gbk::kNothingFoundText), 0},
        {"UTF-8 page", "/utf8", std::string(text::gbk::kNothingFoundText), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heartbeat heartbeat;
        EXPECT_EQ(search(server.url(c.path + "?keyword=")), c.status);
        EXPECT_EQ(window->resultList()->rowCount(), c.rows);
        EXPECT_LE(heartbeat.longestHeldMs(), Heartbeat::limitMs());
    }
}

std::string detailPage(const std::vector<std::pair<std::string, std::string>>& links) {
    std::string html = "<html><ul class=\"downurl\">";
    for (const auto& [link, title] : links) {
        html += "<li><a href=\"" + link + "\" title=\"" + title + "\" target=\"_blank\">x</a></li>";
    }
    return html + "</ul><script>echoDown('x')</script></html>";
}

// All link windows open at once, each on its own hostile server row; one more
// is closed while its worker still waits for a silent server.
TEST_F(HostileWindow, LinkWindowsAgainstHostileServersShowTheirCounts) {
    const std::string twoLinks = detailPage({{"thunder://QUFh", "A"}, {"magnet:?xt=b", "B"}});
    server.serve("/detail-nul", twoLinks + std::string("\0", 1) + detailPage({{"thunder://Yw==", "C"}}));
    // UTF-8 bytes are read as GBK characters: a title of an even number of
    // high bytes ends where it should; after an odd number, the closing quote
    // is the second byte of a character and the title has no end.
    server.serve("/detail-utf8-even", detailPage({{"thunder://QUFh", "\xE7\xAC\xAC\xE4\xB8\x80"}}));  // 第一
    server.serve("/detail-utf8-odd",
                 detailPage({{"thunder://QUFh", "\xE7\xAC\xAC\x31\xE9\x9B\x86"}}));  // 第1集

    struct Case {
        std::string path;
        int count;
    };
    std::vector<Case> cases;
    // A failing row shows a count of 0 or the failure text (see kFailingModes).
    for (const std::string_view path : kFailingModes) cases.push_back({std::string(path), 0});
    cases.push_back({"/detail-nul", 2});
    cases.push_back({"/detail-utf8-odd", 0});
    cases.push_back({"/detail-utf8-even", 1});

    QPointer<QLabel> mainStatus = window->statusLabel();
    Heartbeat heartbeat;
    std::vector<QPointer<gui::LinkWindow>> windows;
    for (const Case& c : cases) {
        const int before = server.requestsFor(c.path);
        program.state.detailUrl.set(server.url(c.path));
        gui::LinkWindow* opened = gui::startLinkWindow(program, mainStatus);
        opened->show();
        windows.emplace_back(opened);
        // The worker has read the address once its request arrived.
        ASSERT_TRUE(testing::waitFor([&] { return server.requestsFor(c.path) > before; }, 3000)) << c.path;
    }
    const int before = server.requestsFor(mode::kSilent);
    program.state.detailUrl.set(server.url(mode::kSilent));
    QPointer<gui::LinkWindow> closedEarly = gui::startLinkWindow(program, mainStatus);
    closedEarly->show();
    ASSERT_TRUE(testing::waitFor([&] { return server.requestsFor(mode::kSilent) > before; }, 3000));
    closedEarly->close();  // deletes it while its worker waits for the reply

    const std::string unreachable = gui::failureStatusText({net::ReplyKind::NoReply, 0, {}}, false);
    ASSERT_TRUE(program.waitForIdle(std::chrono::seconds(60)));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        ASSERT_FALSE(windows[i].isNull());
        const std::string status = testing::gbkTextOf(windows[i]->linkStatusLabel());
        if (sendsNoStatusLine(cases[i].path)) {
            EXPECT_EQ(status, unreachable);
        } else if (cases[i].count == 0) {
            EXPECT_TRUE(status == countText(0) || status == gui::countStatusText(0, true) ||
                        status == unreachable)
                << text::gbkToUtf8(status);
        } else {
            // A page cut after its last whole block keeps its count, with the note.
            EXPECT_TRUE(status == countText(cases[i].count) ||
                        status == gui::countStatusText(cases[i].count, true))
                << text::gbkToUtf8(status);
        }
    }
    EXPECT_EQ(windows[windows.size() - 1]->linkList()->cellText(0, 2), "thunder://QUFh");
    EXPECT_EQ(windows[windows.size() - 1]->linkList()->cellText(0, 1), "\xE7\xAC\xAC\xE4\xB8\x80");
    EXPECT_EQ(windows[windows.size() - 3]->linkList()->rowCount(), 3);  // two links and a separator
    // The early-closed window's worker has ended against a destroyed window.
    EXPECT_TRUE(closedEarly.isNull());
    EXPECT_LE(heartbeat.longestHeldMs(), Heartbeat::limitMs());
    for (QPointer<gui::LinkWindow>& w : windows) delete w.data();
}

TEST_F(HostileWindow, SettingsFilesOfHostileSizesAndBytes) {
    const std::string site = server.url("/search.asp?keyword=");
    std::string megabyte = site;
    megabyte.resize(1'000'000, 'x');
    server.serve("/search.asp", testing::resultsPage(kThree));
    server.serve("/settings-empty", "");
    server.serve("/settings-1mb", megabyte);
    server.serve("/settings-crlf", site + "\r\n");

    const auto load = [&](const std::string& path) {
        program.state.searchBaseUrl.set("stale");
        program.startWorker([&, url = server.url(path)](const std::stop_token&) {
            gui::loadRemoteSettings(program, url, "http://site.example/search.asp?keyword=");
        });
        EXPECT_TRUE(program.waitForIdle(std::chrono::seconds(60)));
        return program.state.searchBaseUrl.get();
    };

    Heartbeat heartbeat;
    EXPECT_EQ(load("/settings-empty"), "http://site.example/search.asp?keyword=");
    // The settings file is a small file: cut at its 8 KiB cap.
    EXPECT_TRUE(load("/settings-1mb") == megabyte.substr(0, 8 * 1024));
    // An address that long is refused before anything is sent: a failure.
    const int before = server.requestCount();
    EXPECT_EQ(search(megabyte), gui::failureStatusText({net::ReplyKind::InvalidAddress, 0, {}}, false));
    EXPECT_EQ(server.requestCount(), before);

    // The line break stays in the address and reaches the wire escaped, inside
    // the one request line.
    EXPECT_EQ(load("/settings-crlf"), site + "\r\n");
    EXPECT_EQ(search(program.state.searchBaseUrl.get()), countText(3));
    const std::string head = server.requests().back();
    EXPECT_EQ(head.substr(0, head.find("\r\n")), "POST /search.asp?keyword=%0D%0Aab HTTP/1.1");
    EXPECT_LE(heartbeat.longestHeldMs(), Heartbeat::limitMs());
}

// The three rows run at once, each worker with its (shortened) wait after the
// reply.
TEST_F(HostileWindow, VersionFilesOfHostileSizesAndBytesPromptNothing) {
    server.serve("/v7", "2016061");
    server.serve("/v9", "201606100");
    server.serve("/v-nul", std::string("2016\0"
                                       "611",
                                       8));
    program.state.buildDate.set(std::string(settings::kBuildDate));

    Heartbeat heartbeat;
    for (const char* path : {"/v7", "/v9", "/v-nul"}) {
        program.startWorker(
            [&, main = window->controls(), url = server.url(path)](const std::stop_token& stop) {
                gui::checkForUpdate(program, stop, main, url, "http://127.0.0.1:1/");
            });
    }
    EXPECT_TRUE(program.waitForIdle(std::chrono::seconds(60)));
    EXPECT_EQ(testing::visibleMessageBoxCount(), 0);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_LE(heartbeat.longestHeldMs(), Heartbeat::limitMs());
}

}  // namespace
}  // namespace lumvar
