// The window on a site of its choice: the drop-down's sites, a search on the
// demo's second site (another markup), a switch between two searches, a
// broken definition, and a link window that keeps its result's site. Offscreen,
// against the demo site on loopback.
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/text/codepage.h"
#include "core/text/gbk_literals.h"
#include "gui/link_window.h"
#include "gui/main_window.h"
#include "gui/program.h"
#include "gui/search_actions.h"
#include "gui/site_choice.h"
#include "gui/status_texts.h"
#include "gui/ui_text.h"
#include "programs/demo_site/demo_site.h"
#include "tests/support/gui_test_helpers.h"

namespace lumvar::gui {
namespace {

namespace fs = std::filesystem;

// A shipped folder holding demo-other.toml at the demo's port and a broken file.
class SitesFolder {
public:
    explicit SitesFolder(int port) {
        std::string pattern = (fs::temp_directory_path() / "lumvar-gui-sites-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        m_path = pattern;
        std::ifstream in(LUMVAR_SOURCE_SITES_DIR "/demo-other.toml");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text.replace(text.find("127.0.0.1:18080"), 15, "127.0.0.1:" + std::to_string(port));
        std::ofstream(m_path + "/demo-other.toml") << text;
        std::ofstream(m_path + "/zz-broken.toml") << "schema = 1\nid = \"zz-broken\"\n";
    }
    ~SitesFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    [[nodiscard]] site::SiteFolders folders() const { return {m_path, {}}; }

private:
    std::string m_path;
};

class SiteWindow : public ::testing::Test {
protected:
    void SetUp() override {
        program.state.searchFinished = true;
        program.state.searchBaseUrl.set(demo.searchBaseUrl());
        window = new MainWindow;
        connectSearchActions(program, *window, [] {});
        connectSiteChoice(program, *window, "demo-other", sites.folders());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override {
        EXPECT_TRUE(program.waitForIdle());
        delete window;
    }
    void choose(const QString& id) {
        QComboBox* box = window->siteBox();
        const int index = box->findData(id);
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    void search(const char* keyword) {
        window->keywordBox()->setText(QString::fromLatin1(keyword));
        QTest::mouseClick(window->searchButton(), Qt::LeftButton);
    }
    bool waitForStatus(const std::string& text) {
        return testing::waitFor([&] { return testing::gbkTextOf(window->statusLabel()) == text; }, 10000);
    }

    demo::DemoSite demo;
    SitesFolder sites{demo.makerPort()};
    Program program{testing::fastTimings()};
    QPointer<MainWindow> window;
};

const std::string kStarWatcher = text::utf8ToGbk("星河守望者");

TEST_F(SiteWindow, SearchesTheChosenSiteAndASwitchChangesTheNextSearch) {
    // The catalogue by name, the chosen one in the tooltip; the other controls in place.
    QComboBox* box = window->siteBox();
    EXPECT_EQ(box->count(), 3);  // builtin, demo-other, the broken file
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("demo-other"));
    EXPECT_TRUE(box->toolTip().endsWith(QStringLiteral("Demo film library (other markup)")))
        << box->toolTip().toStdString();
    EXPECT_GE(box->geometry().left(), window->searchButton()->geometry().right());

    search("xinghe");
    ASSERT_TRUE(waitForStatus(countStatusText(2)));
    EXPECT_EQ(window->resultList()->cellText(0, 1), kStarWatcher);
    EXPECT_EQ(window->resultList()->results().detailAddress(0), "/other/film/12.html");

    // The built-in site at the search base, on the next search.
    choose(QStringLiteral("builtin"));
    EXPECT_EQ(program.state.site.get(), nullptr);
    search("xinghe");
    ASSERT_TRUE(testing::waitFor(
        [&] { return window->resultList()->results().detailAddress(0) == "/movie/12"; }, 10000));
    EXPECT_EQ(window->resultList()->cellText(0, 1), kStarWatcher);

    // An empty search on the site's no-results page is "nothing found".
    choose(QStringLiteral("demo-other"));
    search("zzzz");
    ASSERT_TRUE(waitForStatus(nothingFoundStatusText()));
}

TEST_F(SiteWindow, ABrokenDefinitionIsToldAndThePreviousSiteStays) {
    const auto before = program.state.site.get();
    ASSERT_NE(before, nullptr);
    choose(QStringLiteral("zz-broken"));
    EXPECT_EQ(program.state.site.get(), before);
    EXPECT_EQ(window->siteBox()->currentData().toString(), QStringLiteral("demo-other"));
    const std::string status = testing::gbkTextOf(window->statusLabel());
    EXPECT_TRUE(status.starts_with(translated(text::gbk::kSiteBrokenTitle))) << text::gbkToUtf8(status);
    EXPECT_NE(status.find("missing key 'name'"), std::string::npos) << text::gbkToUtf8(status);
}

// The result's site is captured when it is opened: a switch afterwards does
// not change what its link window reads.
TEST_F(SiteWindow, TheLinkWindowReadsItsResultsSiteAfterASwitch) {
    search("xinghe");
    ASSERT_TRUE(waitForStatus(countStatusText(2)));
    window->resultList()->selectRow(0);
    openSelectedResult(program, window->controls(), [] {});
    choose(QStringLiteral("builtin"));

    QPointer<LinkWindow> links = startLinkWindow(program, window->statusLabel());
    links->show();
    ASSERT_TRUE(testing::waitFor(
        [&] { return links && testing::gbkTextOf(links->linkStatusLabel()) == countStatusText(3); }, 10000));
    // Four blocks of one link, each with its separator; the ftp block's link
    // is the address the thunder link carries, folded away with its separator.
    EXPECT_EQ(links->linkList()->rowCount(), 6);
    delete links;
}

// A page whose markers have changed is told in the status line, naming the marker.
TEST(SiteStatusTexts, EmptySearchesSayWhy) {
    EXPECT_EQ(
        emptySearchStatusText({site::EmptySearch::MarkerMissing, "entry end"}),
        translated(text::gbk::kMarkerMissingHead) + "entry end" + translated(text::gbk::kMarkerMissingTail));
    EXPECT_EQ(emptySearchStatusText({site::EmptySearch::Challenge, {}}),
              translated(text::gbk::kChallengePageText));
    EXPECT_EQ(emptySearchStatusText({site::EmptySearch::WrongEncoding, {}}),
              translated(text::gbk::kWrongEncodingText));
    EXPECT_EQ(emptySearchStatusText({site::EmptySearch::NothingFound, {}}), nothingFoundStatusText());
}

}  // namespace
}  // namespace lumvar::gui
