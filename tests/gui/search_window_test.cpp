// The search, end to end: the real main window, offscreen, against a
// loopback site.
#include "gui/search_actions.h"

#include <QTest>

#include <gtest/gtest.h>

#include <QCompleter>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <set>

#include "gui/program.h"
#include "gui/qt_text.h"
#include "gui/window_ops.h"
#include "gui/window_program.h"
#include "gui/status_texts.h"
#include "core/text/gbk_literals.h"
#include "tests/hostile/heartbeat.h"
#include "tests/core/site/search_page_fixtures.h"
#include "tests/support/gui_test_helpers.h"
#include "tests/support/loopback_server.h"
#include "tests/support/recording_opener.h"

namespace lumvar::gui {
namespace {

using testing::Entry;

const std::string kNameA = "\xB7\xE7\xC9\xF9";  // 风声
const std::vector<Entry> kThree = {
    {kNameA, "Kind", "Res", "2016-06-01", "/x/y"},
    {"Second", "\xB5\xE7\xD3\xB0", "HD", "2016-06-02", "/movie/2"},  // 电影
    {"Third", "Tv", "720p", "2016-06-03", "http://other.example/m/3"},
};

std::string countText(int count) { return countStatusText(count); }

class SearchWindow : public ::testing::Test {
protected:
    void SetUp() override {
        program.state.searchFinished = true;
        program.state.searchBaseUrl.set(site.url("/search.asp?keyword="));
        window = new MainWindow;
        connectSearchActions(program, *window, [this] {
            ++linkWindowsOpened;
            detailAtOpening = program.state.detailUrl.get();
        });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, lumvar::testing::kWindowWaitMs));
    }
    void TearDown() override {
        EXPECT_TRUE(program.waitForIdle());
        delete window;
    }

    void search(const QString& keyword) {
        window->keywordBox()->setText(keyword);
        QTest::mouseClick(window->searchButton(), Qt::LeftButton);
    }
    bool waitForStatus(const std::string& text, int timeoutMs = 10000) {
        return testing::waitFor([&] { return testing::gbkTextOf(window->statusLabel()) == text; }, timeoutMs);
    }
    const std::shared_ptr<const site::SearchPage>& listedPage() const {
        return window->resultList()->results().page();
    }
    std::vector<std::string> row(int r) const {
        std::vector<std::string> cells;
        for (int c = 0; c < 5; ++c) cells.push_back(window->resultList()->cellText(r, c));
        return cells;
    }

    testing::LoopbackServer site;
    Program program{testing::fastTimings()};
    QPointer<MainWindow> window;
    int linkWindowsOpened = 0;
    std::string detailAtOpening;
};

TEST_F(SearchWindow, ListsEveryEntryAndShowsTheCountInRed) {
    site.serve("/search.asp", testing::resultsPage(kThree));
    search(QStringLiteral("ab 1"));
    ASSERT_TRUE(waitForStatus(countText(3)));
    EXPECT_EQ(testing::colourOf(window->statusLabel()), kRed);
    EXPECT_EQ(site.lastTarget(), "/search.asp?keyword=ab%201");
    ASSERT_EQ(window->resultList()->rowCount(), 3);
    EXPECT_EQ(row(0), (std::vector<std::string>{"1", kNameA, "Kind", "Res", "2016-06-01"}));
    EXPECT_EQ(row(1), (std::vector<std::string>{"2", "Second", "\xB5\xE7\xD3\xB0", "HD", "2016-06-02"}));
    EXPECT_EQ(row(2), (std::vector<std::string>{"3", "Third", "Tv", "720p", "2016-06-03"}));
    EXPECT_EQ(listedPage()->chunks.size(), 4u);
    EXPECT_TRUE(program.state.searchFinished.load());
}

TEST_F(SearchWindow, AChineseKeywordGoesOutAsItsGbkBytes) {
    site.serve("/search.asp", testing::resultsPage(kThree));
    search(QString::fromUtf8("中 a"));
    ASSERT_TRUE(waitForStatus(countText(3)));
    EXPECT_EQ(site.lastTarget(), "/search.asp?keyword=%D6%D0%20a");
}

TEST_F(SearchWindow, NothingFoundKeepsTheEarlierRowsAndShowsTheTextAtOnce) {
    site.serve("/search.asp", testing::resultsPage(kThree));
    search(QStringLiteral("first"));
    ASSERT_TRUE(waitForStatus(countText(3)));

    site.serve("/search.asp", testing::kNoResultsPage);
    search(QStringLiteral("second"));
    ASSERT_TRUE(waitForStatus(std::string(text::gbk::kNothingFoundText), 400));
    EXPECT_EQ(testing::colourOf(window->statusLabel()), kRed);
    EXPECT_EQ(window->resultList()->rowCount(), 3);
    // The indicator never writes after the final status.
    ASSERT_TRUE(program.waitForIdle());
    EXPECT_EQ(testing::gbkTextOf(window->statusLabel()), text::gbk::kNothingFoundText);
    EXPECT_EQ(testing::colourOf(window->statusLabel()), kRed);
}

// No reply or an HTTP error is a failure, told in red; the rows of the last
// search stay, and the status says they are from before.
TEST_F(SearchWindow, AFailedRequestSaysSoAndKeepsTheEarlierRows) {
    struct Case {
        const char* name;
        bool earlierRows;
        std::string base;  // empty: the site's /search.asp
        int status;        // of the site's reply
        std::string text;
        QString keyword = QStringLiteral("again");
    } cases[] = {
        {"refused, empty list", false, testing::refusedUrl("/s?k="), 200,
         std::string(text::gbk::kSiteUnreachableText)},
        {"refused, earlier rows", true, testing::refusedUrl("/s?k="), 200,
         text::concatText(text::gbk::kSiteUnreachableText, text::gbk::kEarlierRowsNote)},
        // Refused before sending: a host with odd bytes, a keyword too long to send.
        {"invalid host", false, "http://films\x01.example/s?k=", 200,
         std::string(text::gbk::kInvalidAddressText)},
        {"keyword too long, earlier rows", true, "", 200,
         text::concatText(text::gbk::kInvalidAddressText, text::gbk::kEarlierRowsNote),
         QString(30000, QChar(0x4E2D))},
        {"not found", false, "", 404,
         text::concatText(text::gbk::kHttpErrorHead, "404", text::gbk::kHttpErrorTail)},
        {"server error, earlier rows", true, "", 500,
         text::concatText(text::gbk::kHttpErrorHead, "500", text::gbk::kHttpErrorTail,
                          text::gbk::kEarlierRowsNote)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)window->resultList()->results().setPage(nullptr);
        program.state.searchBaseUrl.set(site.url("/search.asp?keyword="));
        if (c.earlierRows) {
            site.serve("/search.asp", testing::resultsPage(kThree));
            search(QStringLiteral("fill"));
            ASSERT_TRUE(waitForStatus(countText(3)));
        }
        site.serve("/search.asp", testing::resultsPage(kThree), 0, c.status);
        if (!c.base.empty()) program.state.searchBaseUrl.set(c.base);
        search(c.keyword);
        ASSERT_TRUE(waitForStatus(c.text));
        EXPECT_EQ(testing::colourOf(window->statusLabel()), kRed);
        EXPECT_EQ(window->resultList()->rowCount(), c.earlierRows ? 3 : 0);
        EXPECT_TRUE(program.state.searchFinished.load());
        ASSERT_TRUE(program.waitForIdle());
        EXPECT_EQ(testing::gbkTextOf(window->statusLabel()), c.text);
    }
}

TEST_F(SearchWindow, PagesWithTheMarkerButNoUsableRegion) {
    struct Case {
        const char* name;
        std::string page;
        std::string status;
    } cases[] = {
        {"no region end",
         text::concatText("<p>", text::gbk::kUpdateTimeMarker, "<ol><a href=\"/a/\">A</a></ol>"),
         std::string(text::gbk::kNothingFoundText)},
        {"region without entries",
         text::concatText(text::gbk::kUpdateTimeMarker, " just text <div id=\"xinxii\">"), countText(0)},
        {"region ending in the entry end",
         text::concatText(text::gbk::kUpdateTimeMarker,
                          "<a href=\"/a/\">A</a></ol><a href=\"/b/\">B</a></ol><div id=\"xinxii\">"),
         countText(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.serve("/search.asp", testing::resultsPage(kThree));
        search(QStringLiteral("fill"));
        ASSERT_TRUE(waitForStatus(countText(3)));

        site.serve("/search.asp", c.page);
        search(QStringLiteral("again"));
        ASSERT_TRUE(waitForStatus(c.status));
        const int rows = window->resultList()->rowCount();
        EXPECT_EQ(rows, c.status == countText(1) ? 1 : 0);
        // Rows and chunks stay matched: one chunk more than rows, or no page.
        const auto& page = listedPage();
        EXPECT_TRUE(page ? static_cast<int>(page->chunks.size()) == rows + 1 : rows == 0);
    }
}

// The finished flag is cleared first, then the message shows and the press
// ends: no request, no status change. A link window opened afterwards finds
// the flag cleared and flashes its indicator.
TEST_F(SearchWindow, AnEmptyKeywordClearsTheFlagThenShowsTheMessage) {
    program.state.searchFinished = true;
    window->statusLabel()->setText(QStringLiteral("before"));
    testing::MessageSeen seen;
    testing::dismissNextMessageBox(&seen);
    bool finishedWhileShown = true;
    QTimer::singleShot(0, window, [&] { finishedWhileShown = program.state.searchFinished.load(); });
    search(QString());
    EXPECT_EQ(seen.text, text::gbk::kEmptyKeywordText);
    EXPECT_EQ(seen.title, text::gbk::kEmptyKeywordTitle);
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_FALSE(finishedWhileShown);
    EXPECT_EQ(program.runningWorkers(), 0);
    EXPECT_EQ(site.requestCount(), 0);
    EXPECT_EQ(window->statusLabel()->text(), QStringLiteral("before"));
    EXPECT_FALSE(program.state.searchFinished.load());
}

// The press captures the keyword and the search base; what changes after it
// reaches neither the request nor the list.
TEST_F(SearchWindow, ThePressCapturesTheKeywordAndTheBase) {
    site.serve("/search.asp", testing::resultsPage(kThree));
    search(QStringLiteral("first"));
    window->keywordBox()->clear();
    program.state.searchBaseUrl.set(testing::refusedUrl("/s?k="));
    ASSERT_TRUE(waitForStatus(countText(3)));
    EXPECT_EQ(site.lastTarget(), "/search.asp?keyword=first");
    EXPECT_EQ(window->resultList()->rowCount(), 3);
}

// An outcome whose search has been overtaken changes nothing, whichever step
// it brings; the newest one's steps apply.
TEST_F(SearchWindow, AnOvertakenOutcomeIsDropped) {
    const auto page =
        std::make_shared<const site::SearchPage>(site::scrapeSearchPage(testing::resultsPage(kThree)));
    const site::RequestOutcome ok{net::ReplyKind::Page, 200, {}};
    const std::uint64_t newest = ++program.state.searchGeneration;
    program.state.searchFinished = false;
    window->statusLabel()->setText(QStringLiteral("before"));
    for (const SearchStep step : {SearchStep::Outcome, SearchStep::Count}) {
        EXPECT_FALSE(applySearchResult(program, window->controls(), {newest - 1, ok, page}, step));
    }
    EXPECT_EQ(window->resultList()->rowCount(), 0);
    EXPECT_FALSE(program.state.searchFinished.load());
    EXPECT_EQ(window->statusLabel()->text(), QStringLiteral("before"));

    EXPECT_TRUE(applySearchResult(program, window->controls(), {newest, ok, page}, SearchStep::Outcome));
    EXPECT_EQ(window->resultList()->rowCount(), 3);
    EXPECT_TRUE(program.state.searchFinished.load());
    EXPECT_EQ(window->statusLabel()->text(), QStringLiteral("before"));
    EXPECT_TRUE(applySearchResult(program, window->controls(), {newest, ok, page}, SearchStep::Count));
    EXPECT_EQ(testing::gbkTextOf(window->statusLabel()), countText(3));
}

TEST_F(SearchWindow, OnlyTheFirstLeftPressEmptiesTheKeywordBox) {
    window->keywordBox()->setText(QStringLiteral("typed"));
    QTest::mouseClick(window->keywordBox(), Qt::LeftButton);
    EXPECT_TRUE(window->keywordBox()->text().isEmpty());
    window->keywordBox()->setText(QStringLiteral("kept"));
    QTest::mouseClick(window->keywordBox(), Qt::LeftButton);
    EXPECT_EQ(window->keywordBox()->text(), QStringLiteral("kept"));
}

TEST_F(SearchWindow, EnterInTheKeywordBoxSearchesToo) {
    site.serve("/search.asp", testing::resultsPage(kThree));
    window->keywordBox()->setText(QStringLiteral("enter"));
    QTest::keyClick(window->keywordBox(), Qt::Key_Return);
    EXPECT_TRUE(waitForStatus(countText(3)));
}

TEST_F(SearchWindow, DoubleClickStoresTheDetailAddressAndOpensTheLinkWindow) {
    // Nothing happens on an empty list.
    QTest::mouseDClick(window->resultList()->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(linkWindowsOpened, 0);

    site.serve("/search.asp", testing::resultsPage(kThree));
    search(QStringLiteral("x"));
    ASSERT_TRUE(waitForStatus(countText(3)));
    for (int r : {0, 2}) {
        SCOPED_TRACE(r);
        ResultList* list = window->resultList();
        const QPoint centre = list->visualRect(list->model()->index(r, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    }
    EXPECT_EQ(linkWindowsOpened, 2);
    EXPECT_EQ(detailAtOpening, "http://other.example/m/3");

    // Rows but no selection: nothing either.
    window->resultList()->clearSelection();
    openSelectedResult(program, window->controls(), [this] { ++linkWindowsOpened; });
    EXPECT_EQ(linkWindowsOpened, 2);
}

// Whatever the sort and the filter, the row a double-click or Enter opens is
// the row under the pointer: its own detail address, not that of the entry
// the model held there before.
TEST_F(SearchWindow, OpensTheClickedRowUnderSortAndFilter) {
    const std::vector<Entry> entries = {
        {"delta keep", "K", "R", "T", "/d"},
        {"alpha keep", "K", "R", "T", "/a"},
        {"charlie", "K", "R", "T", "/c"},
        {"bravo keep", "K", "R", "T", "/b"},
    };
    site.serve("/search.asp", testing::resultsPage(entries));
    search(QStringLiteral("x"));
    ASSERT_TRUE(waitForStatus(countText(4)));
    ResultList* list = window->resultList();
    const auto clickHeading = [&](int column) {
        QHeaderView* header = list->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    };
    clickHeading(1);  // name, A to Z
    ASSERT_EQ(list->cellText(0, 1), "alpha keep");
    // Ctrl+F opens the filter line over the list; no control moves.
    const QRect listPlace = list->geometry();
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window->filterLine()->isVisible());
    QTest::keyClicks(window->filterLine(), QStringLiteral("KEEP"));
    EXPECT_EQ(list->geometry(), listPlace);
    EXPECT_EQ(testing::gbkTextOf(window->statusLabel()), filteredCountStatusText(3, 4));
    clickHeading(1);  // name, Z to A
    const std::vector<std::string> shown = {"delta keep", "bravo keep", "alpha keep"};
    ASSERT_EQ(list->rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(list->cellText(r, 1), shown[static_cast<std::size_t>(r)]);
        const QPoint centre = list->visualRect(list->model()->index(r, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
        EXPECT_EQ(detailAtOpening, "/" + shown[static_cast<std::size_t>(r)].substr(0, 1));
        detailAtOpening.clear();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(detailAtOpening, "/" + shown[static_cast<std::size_t>(r)].substr(0, 1));
    }
    // The filter stays for the next search.
    search(QStringLiteral("y"));
    ASSERT_TRUE(program.waitForIdle());
    EXPECT_EQ(testing::gbkTextOf(window->statusLabel()), filteredCountStatusText(3, 4));
    EXPECT_EQ(list->rowCount(), 3);
    // Esc in the filter line clears and hides it, and leaves the window open.
    window->filterLine()->setFocus();
    QTest::keyClick(window->filterLine(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->filterLine()->isVisible());
    EXPECT_EQ(list->rowCount(), 4);
    EXPECT_EQ(testing::gbkTextOf(window->statusLabel()), countText(4));
}

// Each search puts its keyword in front of the history file; a new window
// offers them, most recent first; clearing empties both.
TEST_F(SearchWindow, KeepsEarlierKeywordsMostRecentFirst) {
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    const std::string path = state.path().toStdString() + "/lumvar/history";
    program.keywordHistory = std::make_shared<KeywordHistory>(path);
    site.serve("/search.asp", testing::resultsPage(kThree));
    const auto fileText = [&] {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(none)");
    };
    for (const char* keyword : {"one", "\xE9\xA3\x8E\xE5\xA3\xB0", "one"}) {
        search(QString::fromUtf8(keyword));
        ASSERT_TRUE(waitForStatus(countText(3)));
        ASSERT_TRUE(program.waitForIdle());
    }
    EXPECT_EQ(fileText(), "one\n\xE9\xA3\x8E\xE5\xA3\xB0\n");
    KeywordHistory reread(path);
    EXPECT_EQ(reread.load(), (std::vector<std::string>{"one", "\xE9\xA3\x8E\xE5\xA3\xB0"}));
    const auto offered = [&] {
        return window->keywordBox()
            ->completer()
            ->model()
            ->data(window->keywordBox()->completer()->model()->index(0, 0))
            .toString();
    };
    EXPECT_EQ(offered(), QStringLiteral("one"));
    for (int i = 0; i < 120; ++i) (void)reread.record("k" + std::to_string(i));
    EXPECT_EQ(reread.keywords().size(), KeywordHistory::kMaxKeywords);
    EXPECT_EQ(reread.keywords().front(), "k119");

    clearKeywordHistory(program, *window);
    ASSERT_TRUE(program.waitForIdle());
    EXPECT_EQ(fileText(), "");
    EXPECT_EQ(window->keywordBox()->completer()->model()->rowCount(), 0);
}

TEST(KeywordHistoryFile, StateFolderAndTheOffSetting) {
    struct Case {
        const char* name;
        const char* state;
        const char* home;
        std::string path;
    };
    const Case cases[] = {
        {"XDG_STATE_HOME", "/s", "/h", "/s/lumvar/history"},
        {"unset: the home's", nullptr, "/h", "/h/.local/state/lumvar/history"},
        {"relative: ignored", "rel", "/h", "/h/.local/state/lumvar/history"},
        {"nowhere", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lookup = [&](const char* name) -> const char* {
            if (std::string_view(name) == "XDG_STATE_HOME") return c.state;
            if (std::string_view(name) == "HOME") return c.home;
            return nullptr;
        };
        EXPECT_EQ(keywordHistoryPath(lookup), c.path);
    }
    // Off: the window program keeps no history, so no file is read or written.
    settings::Settings settings = settings::builtInSettings();
    EXPECT_FALSE(windowProgramParts(settings).historyFile.empty());
    settings.keywordHistory = settings::KeywordHistoryMode::Off;
    EXPECT_TRUE(windowProgramParts(settings).historyFile.empty());
    EXPECT_EQ(Program(windowProgramParts(settings)).keywordHistory, nullptr);
}

TEST_F(SearchWindow, TheFirstRowsDetailAddressLosesItsLastSlash) {
    site.serve("/search.asp", testing::resultsPage(kThree));
    search(QStringLiteral("x"));
    ASSERT_TRUE(waitForStatus(countText(3)));
    window->resultList()->selectRow(0);
    openSelectedResult(program, window->controls(), [] {});
    EXPECT_EQ(program.state.detailUrl.get(), "/x/y");
}

TEST_F(SearchWindow, ALaterSearchWinsOverOneStillRunning) {
    site.serve("/slow", testing::resultsPage(kThree), 300);
    site.serve("/fast", testing::resultsPage({{"Only", "K", "R", "T", "/o"}}));
    program.state.searchBaseUrl.set(site.url("/slow?k="));
    search(QStringLiteral("first"));
    ASSERT_TRUE(testing::waitFor([&] { return site.requestCount() == 1; }));
    program.state.searchBaseUrl.set(site.url("/fast?k="));
    search(QStringLiteral("second"));
    ASSERT_TRUE(waitForStatus(countText(1)));
    // The slow one's reply arrives later and changes nothing.
    ASSERT_TRUE(program.waitForIdle());
    EXPECT_EQ(site.requestCount(), 2);
    EXPECT_EQ(testing::gbkTextOf(window->statusLabel()), countText(1));
    ASSERT_EQ(window->resultList()->rowCount(), 1);
    EXPECT_EQ(window->resultList()->cellText(0, 1), "Only");
    EXPECT_EQ(listedPage()->chunks.size(), 2u);
}

// A result whose name is megabytes long, and a list of many rows: the window
// shows the long cell cut short (keeping it whole for the detail address) and
// the model takes the page whole in one step, the GUI thread served around
// it: a timer on it sees no count between none and all. The held-time bound only catches
// a thread held for the whole job, with room for a loaded machine (the GUI
// benchmark has the figures).
TEST_F(SearchWindow, ALongFieldAndManyRowsKeepTheGuiThreadServed) {
    const std::string longName(5'000'000, 'N');
    site.serve("/long-field", testing::resultsPage({{longName, "K", "R", "T", "/m/" + longName}}));
    std::vector<Entry> many;
    for (int i = 0; i < 20'000; ++i) many.push_back({"Name" + std::to_string(i), "K", "R", "T", "/m/1"});
    site.serve("/many-rows", testing::resultsPage(many));

    struct Case {
        const char* path;
        int rows;
    } cases[] = {{"/many-rows", 20'000}, {"/long-field", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        program.state.searchBaseUrl.set(site.url(std::string(c.path) + "?k="));
        testing::Heartbeat heartbeat;
        std::set<int> countsSeen;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, &sampler,
                         [&] { countsSeen.insert(window->resultList()->rowCount()); });
        sampler.start(1);
        search(QStringLiteral("x"));
        ASSERT_TRUE(waitForStatus(countText(c.rows), 30'000));
        sampler.stop();
        EXPECT_EQ(window->resultList()->rowCount(), c.rows);
        EXPECT_LE(heartbeat.longestHeldMs(), 4 * testing::Heartbeat::limitMs());
        if (c.rows > 1) {
            // No count between none and all: the rows came in one step.
            EXPECT_EQ(std::count_if(countsSeen.begin(), countsSeen.end(),
                                    [&](int n) { return n > 0 && n < c.rows; }),
                      0);
            EXPECT_EQ(window->resultList()->cellText(c.rows - 1, 1), "Name19999");
        }
    }
    // The whole name stays in the cell and the detail address is whole.
    EXPECT_TRUE(window->resultList()->cellText(0, 1) == longName);
    window->resultList()->selectRow(0);
    openSelectedResult(program, window->controls(), [] {});
    EXPECT_TRUE(program.state.detailUrl.get() == "/m/" + longName);
}

// The one run at the program's real delays: the red count follows the last
// row after the final-status delay, not before.
TEST(SearchWindowTimings, TheCountFollowsTheLastRowAfterTheRealDelay) {
    EXPECT_EQ(Timings{}.finalStatusDelay, std::chrono::milliseconds(500));
    testing::LoopbackServer site;
    site.serve("/search.asp", testing::resultsPage(kThree));
    Program program;
    program.state.searchBaseUrl.set(site.url("/search.asp?keyword="));
    MainWindow window;
    connectSearchActions(program, window, [] {});
    window.show();
    window.keywordBox()->setText(QStringLiteral("x"));
    QTest::mouseClick(window.searchButton(), Qt::LeftButton);
    ASSERT_TRUE(testing::waitFor([&] { return window.resultList()->rowCount() == 3; }));
    QElapsedTimer sinceLastRow;
    sinceLastRow.start();
    ASSERT_TRUE(testing::waitFor([&] { return testing::gbkTextOf(window.statusLabel()) == countText(3); }));
    EXPECT_GE(sinceLastRow.elapsed(), 450);
    EXPECT_TRUE(program.waitForIdle());
}

// A page cut at the size limit lists the rows that arrived (none, when the cut
// falls inside the only result region), and the status says the page was cut
// instead of a plain "nothing found".
TEST(SearchWindowSizeLimit, ACutPageListsWhatArrivedAndSaysSo) {
    testing::LoopbackServer site;
    std::vector<Entry> many;
    for (int i = 1; i <= 400; ++i)
        many.push_back({"film " + std::to_string(i), "Kind", "Res", "2016", "/m/1"});
    const std::string page = testing::resultsPage(many);
    site.serve("/search.asp", page);
    net::Transport capped;
    capped.limits.maxBodyBytes = 8192;
    ASSERT_GT(page.size(), 2 * capped.limits.maxBodyBytes);
    Program program(testing::fastTimings(), capped);
    program.state.searchFinished = true;
    program.state.searchBaseUrl.set(site.url("/search.asp?keyword="));
    QPointer<MainWindow> window = new MainWindow;
    connectSearchActions(program, *window, [] {});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, lumvar::testing::kWindowWaitMs));
    window->keywordBox()->setText(QStringLiteral("x"));
    QTest::mouseClick(window->searchButton(), Qt::LeftButton);
    const auto status = [&] { return testing::gbkTextOf(window->statusLabel()); };
    EXPECT_TRUE(testing::waitFor([&] { return status().ends_with(text::gbk::kPageCutNote); }, 10000))
        << status();
    const int rows = window->resultList()->rowCount();
    EXPECT_LT(rows, 400);
    EXPECT_EQ(status(), rows == 0 ? nothingFoundStatusText(true) : countStatusText(rows, true));
    EXPECT_TRUE(program.waitForIdle());
    delete window;
}

}  // namespace
}  // namespace lumvar::gui
