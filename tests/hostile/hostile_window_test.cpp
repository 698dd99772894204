// The windows against servers that misbehave: searches with the real main
// window, link windows and the start-up workers each end with the documented
// status, and meanwhile the GUI thread never goes more than 100 ms without
// serving its events.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "app/shared_state.h"
#include "app/startup.h"
#include "app/startup_rules.h"
#include "app/window_ops.h"
#include "links/link_window.h"
#include "search/search_actions.h"
#include "tests/hostile/heartbeat.h"
#include "tests/hostile/hostile_server.h"
#include "tests/search/search_page_fixtures.h"
#include "tests/support/gui_test_helpers.h"
#include "text/codepage.h"
#include "text/gbk_literals.h"

namespace lumvar {
namespace {

using testing::Heartbeat;
using testing::HostileServer;
namespace mode = testing::mode;

std::string countText(int count) {
    return concatText(gbk::kCountTextHead, std::to_string(count), gbk::kCountTextTail);
}

const std::vector<testing::Entry> kThree = {
    {"One", "Kind", "Res", "2016-06-01", "/m/1"},
    {"Two", "Kind", "Res", "2016-06-02", "/m/2"},
    {"Three", "Kind", "Res", "2016-06-03", "/m/3"},
};

// Every network row of the suite; each ends a search with "nothing found".
const std::string_view kFailingModes[] = {
    mode::kSilent,    mode::kDribble,     mode::kEndless,        mode::kShort,
    mode::kReset,     mode::kBadChunk,    mode::kHugeChunk,      mode::kNegativeChunk,
    mode::kManyHeaders, mode::kLongHeaders, mode::kLoop,         mode::kToFile,
    mode::kGzip,
};

class HostileWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SharedState& state = sharedState();
        state.searchFinished = 1;
        state.keywordBoxCleared = 1;
        state.resultChunks.set({});
        window = new MainWindow;
        connectSearchActions(*window, [] {});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override {
        (void)testing::waitFor([] { return sharedState().searchFinished.load() == 1; }, 5000);
        delete window.data();
    }

    // Searches `base` + "ab" and waits for the final status.
    std::string search(const std::string& base, const std::string& status) {
        sharedState().searchBaseUrl.set(base);
        window->keywordBox()->setText(QStringLiteral("ab"));
        QTest::mouseClick(window->searchButton(), Qt::LeftButton);
        (void)testing::waitFor(
            [&] {
                return sharedState().searchFinished.load() == 1 &&
                       testing::gbkTextOf(window->statusLabel()) == status;
            },
            8000);
        return testing::gbkTextOf(window->statusLabel());
    }

    HostileServer server;
    QPointer<MainWindow> window;
};

TEST_F(HostileWindow, SearchesAgainstEveryHostileServerEndAsNothingFound) {
    for (const std::string_view path : kFailingModes) {
        SCOPED_TRACE(path);
        Heartbeat heartbeat;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(search(server.url(std::string(path) + "?keyword="), std::string(gbk::kNothingFoundText)),
                  gbk::kNothingFoundText);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_LE(heartbeat.longestGapMs(), Heartbeat::limitMs());
        EXPECT_EQ(window->resultList()->rowCount(), 0);
    }
}

TEST_F(HostileWindow, SearchPagesWithNulBytesOrInUtf8) {
    const std::string page = testing::resultsPage(kThree);
    // A NUL after the region: the page text ends there, the rows before stay.
    server.serve("/nul-after", page + std::string("\0", 1) + std::string(gbk::kUpdateTimeMarker) + "junk");
    // A NUL inside the region: its end marker is cut off, so no region.
    const std::size_t middle = page.find("Two");
    server.serve("/nul-inside", page.substr(0, middle) + std::string("\0", 1) + page.substr(middle));
    // The same page in UTF-8 holds no GBK result marker.
    server.serve("/utf8", gbkToUtf8(page));

    struct Case {
        const char* name;
        std::string path;
        std::string status;
        int rows;
    } cases[] = {
        {"NUL after the region", "/nul-after", countText(3), 3},
        {"NUL inside the region", "/nul-inside", std::string(gbk::kNothingFoundText), 0},
        {"UTF-8 page", "/utf8", std::string(gbk::kNothingFoundText), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heartbeat heartbeat;
        EXPECT_EQ(search(server.url(c.path + "?keyword="), c.status), c.status);
        EXPECT_EQ(window->resultList()->rowCount(), c.rows);
        EXPECT_LE(heartbeat.longestGapMs(), Heartbeat::limitMs());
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
    server.serve("/detail-utf8-odd", detailPage({{"thunder://QUFh", "\xE7\xAC\xAC\x31\xE9\x9B\x86"}}));  // 第1集

    struct Case {
        std::string path;
        int count;
    };
    std::vector<Case> cases;
    for (const std::string_view path : kFailingModes) cases.push_back({std::string(path), 0});
    cases.push_back({"/detail-nul", 2});
    cases.push_back({"/detail-utf8-odd", 0});
    cases.push_back({"/detail-utf8-even", 1});

    QPointer<QLabel> mainStatus = window->statusLabel();
    Heartbeat heartbeat;
    std::vector<QPointer<LinkWindow>> windows;
    for (const Case& c : cases) {
        const int before = server.requestsFor(c.path);
        sharedState().detailUrl.set(server.url(c.path));
        auto* opened = new LinkWindow(mainStatus);
        opened->show();
        windows.emplace_back(opened);
        // The worker has read the address once its request arrived.
        ASSERT_TRUE(testing::waitFor([&] { return server.requestsFor(c.path) > before; }, 3000)) << c.path;
    }
    const int before = server.requestsFor(mode::kSilent);
    sharedState().detailUrl.set(server.url(mode::kSilent));
    QPointer<LinkWindow> closedEarly = new LinkWindow(mainStatus);
    closedEarly->show();
    ASSERT_TRUE(testing::waitFor([&] { return server.requestsFor(mode::kSilent) > before; }, 3000));
    closedEarly->close();  // deletes it while its worker waits for the reply

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        const std::string expected = countText(cases[i].count);
        EXPECT_TRUE(testing::waitFor(
            [&] { return windows[i] && testing::gbkTextOf(windows[i]->linkStatusLabel()) == expected; }, 8000))
            << testing::gbkTextOf(windows[i]->linkStatusLabel());
    }
    EXPECT_EQ(windows[windows.size() - 1]->linkList()->cellText(0, 2), "thunder://QUFh");
    EXPECT_EQ(windows[windows.size() - 1]->linkList()->cellText(0, 1), "\xE7\xAC\xAC\xE4\xB8\x80");
    EXPECT_EQ(windows[windows.size() - 3]->linkList()->rowCount(), 3);  // two links and a separator
    // The early-closed window's worker ends against a destroyed window.
    QTest::qWait(2000);
    EXPECT_TRUE(closedEarly.isNull());
    EXPECT_LE(heartbeat.longestGapMs(), Heartbeat::limitMs());
    for (QPointer<LinkWindow>& w : windows) delete w.data();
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
        sharedState().searchBaseUrl.set("stale");
        std::atomic<bool> done{false};
        ops::startWorker([&, url = server.url(path)] {
            loadRemoteSettings(url, "http://site.example/search.asp?keyword=");
            done = true;
        });
        EXPECT_TRUE(testing::waitFor([&] { return done.load(); }, 5000));
        return sharedState().searchBaseUrl.get();
    };

    Heartbeat heartbeat;
    EXPECT_EQ(load("/settings-empty"), "http://site.example/search.asp?keyword=");
    // The settings file is a small file: cut at its 8 KiB cap.
    EXPECT_TRUE(load("/settings-1mb") == megabyte.substr(0, 8 * 1024));
    // An address that long is refused before anything is sent.
    const int before = server.requestCount();
    EXPECT_EQ(search(megabyte, std::string(gbk::kNothingFoundText)), gbk::kNothingFoundText);
    EXPECT_EQ(server.requestCount(), before);

    // The line break stays in the address and reaches the wire escaped, inside
    // the one request line.
    EXPECT_EQ(load("/settings-crlf"), site + "\r\n");
    EXPECT_EQ(search(sharedState().searchBaseUrl.get(), countText(3)), countText(3));
    const std::string head = server.requests().back();
    EXPECT_EQ(head.substr(0, head.find("\r\n")), "POST /search.asp?keyword=%0D%0Aab HTTP/1.1");
    EXPECT_LE(heartbeat.longestGapMs(), Heartbeat::limitMs());
}

// The three rows run at once: each worker waits its 5 s after the reply.
TEST_F(HostileWindow, VersionFilesOfHostileSizesAndBytesPromptNothing) {
    server.serve("/v7", "2016061");
    server.serve("/v9", "201606100");
    server.serve("/v-nul", std::string("2016\0" "611", 8));
    sharedState().buildDate.set(std::string(kBuildDate));

    Heartbeat heartbeat;
    std::atomic<int> finished{0};
    for (const char* path : {"/v7", "/v9", "/v-nul"}) {
        ops::startWorker([&, main = window->controls(), url = server.url(path)] {
            checkForUpdate(main, url, "http://127.0.0.1:1/");
            ++finished;
        });
    }
    EXPECT_TRUE(testing::waitFor([&] { return finished.load() == 3; }, 9000));
    EXPECT_EQ(testing::visibleMessageBoxCount(), 0);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_LE(heartbeat.longestGapMs(), Heartbeat::limitMs());
}

}  // namespace
}  // namespace lumvar
