// lumvar-cli on a site other than the built-in, run as a process: the demo's
// second site (sites/demo-other.toml, another markup) end to end, a
// definition whose page has changed, a challenge page, mirrors, site check.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/demo_site/demo_site.h"
#include "tests/programs/lumvar-cli/cli_test_support.h"
#include "tests/support/raw_server.h"

namespace {

using lumvar::demo::DemoSite;
using lumvar::testing::linesOf;
using lumvar::testing::runCli;
using lumvar::testing::TempFile;

std::string shippedText(const std::string& name) {
    std::ifstream in(std::string(LUMVAR_SOURCE_SITES_DIR) + "/" + name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// demo-other.toml with `addresses` in place of its own, and each (from, to)
// replaced once.
std::string otherDefinition(const std::vector<std::string>& addresses,
                            const std::vector<std::pair<std::string, std::string>>& edits = {}) {
    std::string text = shippedText("demo-other.toml");
    std::string list;
    for (const std::string& address : addresses) list += (list.empty() ? "\"" : ", \"") + address + "\"";
    const std::string own = "addresses = [\"http://127.0.0.1:18080\"]";
    text.replace(text.find(own), own.size(), "addresses = [" + list + "]");
    for (const auto& [from, to] : edits) text.replace(text.find(from), from.size(), to);
    return text;
}

std::string siteAddress(int port) { return "http://127.0.0.1:" + std::to_string(port); }

class CliSiteRunTest : public ::testing::Test {
protected:
    DemoSite m_demo;
};

// The other markup gives the same titles and links as the built-in's pages of
// the same catalogue, with its own detail addresses; --base points the
// shipped definition at the demo's port.
TEST_F(CliSiteRunTest, TheOtherMarkupSearchesListsAndSendsLikeTheBuiltIn) {
    const std::string base = siteAddress(m_demo.makerPort());
    const auto search = runCli({"search", "xinghe", "--site", "demo-other", "--base", base});
    EXPECT_EQ(search.status, 0) << search.err;
    EXPECT_EQ(search.err, "");
    const auto builtIn = runCli({"search", "xinghe", "--base", m_demo.searchBaseUrl()});
    const std::vector<std::string> rows = linesOf(search.out);
    const std::vector<std::string> builtInRows = linesOf(builtIn.out);
    ASSERT_EQ(rows.size(), builtInRows.size());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "1\t星河守望者\t电影\tHD1080P国语中字\t2016-06-08\t/other/film/12.html");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Everything but the detail address is the same.
        EXPECT_EQ(rows[i].substr(0, rows[i].rfind('\t')),
                  builtInRows[i].substr(0, builtInRows[i].rfind('\t')));
    }

    const auto links = runCli({"links", "/other/film/12.html", "--site", "demo-other", "--base", base});
    EXPECT_EQ(links.status, 0) << links.err;
    EXPECT_EQ(links.out, runCli({"links", m_demo.detailUrl(12)}).out);
    const auto json =
        runCli({"links", "/other/film/12.html", "--json", "--site", "demo-other", "--base", base});
    EXPECT_EQ(json.out, runCli({"links", m_demo.detailUrl(12), "--json"}).out);

    const auto send = runCli({"send", "/other/film/12.html", "--site", "demo-other", "--base", base,
                              "--handoff=command", "--handoff-command=true %u", "--pick", "1"});
    EXPECT_EQ(send.status, 0) << send.err;
    EXPECT_EQ(linesOf(send.out).size(), 1u) << send.out;

    // The definition from the settings file, and from the user's folder with
    // its own port.
    const TempFile config("site = demo-other\n");
    EXPECT_EQ(runCli({"search", "xinghe", "--config", config.path(), "--base", base}).out, search.out);
}

// A page that no longer has the definition's markers, or a challenge page,
// is told apart from an empty search: a reason on stderr, status 5, and the
// reason in the JSON document; the site's no-results text stays status 1.
TEST_F(CliSiteRunTest, NothingListedIsExplainedAndExitsFiveWhenThePageIsNotTheSites) {
    const std::string base = siteAddress(m_demo.makerPort());
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits;
        std::string keyword;
        int status;
        std::string err;
    } cases[] = {
        {"nothing found", {}, "zzzz", 1, "lumvar-cli: nothing found\n"},
        {"entry end changed",
         {{"entry-end = '</li>'", "entry-end = '</tr>'"}},
         "xinghe",
         5,
         "lumvar-cli: nothing found: the page has no \"entry end\" marker of site \"demo-other\" (the site "
         "may "
         "have changed; see lumvar-cli site check)\n"},
        {"region start changed",
         {{"start = '搜索结果'", "start = '查询结果'"}},
         "xinghe",
         5,
         "lumvar-cli: nothing found: the page has no \"region start\" marker of site \"demo-other\" (the "
         "site may "
         "have changed; see lumvar-cli site check)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile file(otherDefinition({base}, c.edits));
        const auto run = runCli({"search", c.keyword, "--site", file.path()});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
    const TempFile changed(otherDefinition({base}, {{"entry-end = '</li>'", "entry-end = '</tr>'"}}));
    const auto json = runCli({"search", "xinghe", "--json", "--site", changed.path()});
    EXPECT_EQ(json.status, 5);
    EXPECT_EQ(json.out,
              R"j({"found": false, "count": 0, "rows": [], "error": "nothing found: the page has no )j"
              R"j(\"entry end\" marker of site \"demo-other\" (the site may have changed; see )j"
              R"j(lumvar-cli site check)", "reason": "marker missing", "marker": "entry end"})j"
              "\n");

    lumvar::test::RawServer challenge(lumvar::testing::replyWith(
        "<html><title>Just a moment...</title><body>Checking your browser before accessing</body></html>"));
    const TempFile blocked(otherDefinition({siteAddress(challenge.port())}));
    const auto run = runCli({"search", "xinghe", "--site", blocked.path()});
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.err,
              "lumvar-cli: nothing found: site \"demo-other\" answered with a challenge or block page "
              "(open it in a browser or try later; see lumvar-cli site check)\n");
}

// Mirrors are tried in order while an address does not answer; the delay
// between two requests is kept; site check says what happened.
TEST_F(CliSiteRunTest, AnUnreachableFirstAddressFallsToTheMirrorAndSiteCheckTellsIt) {
    const std::string closed = siteAddress(lumvar::test::refusedPort());
    const std::string open = siteAddress(m_demo.makerPort());
    const TempFile file(otherDefinition({closed, open}));
    const auto search = runCli({"search", "xinghe", "--site", file.path()});
    EXPECT_EQ(search.status, 0) << search.err;
    EXPECT_EQ(search.err, "");
    EXPECT_EQ(linesOf(search.out).size(), 2u) << search.out;
    const auto links = runCli({"links", "/other/film/12.html", "--site", file.path()});
    EXPECT_EQ(links.status, 0) << links.err;

    const auto check = runCli({"site", "check", file.path(), "--keyword", "xinghe"});
    EXPECT_EQ(check.status, 0) << check.err << check.out;
    const std::vector<std::string> lines = linesOf(check.out);
    ASSERT_EQ(lines.size(), 10u) << check.out;
    EXPECT_EQ(lines[0], "site: demo-other (Demo film library (other markup)) from " + file.path());
    EXPECT_EQ(lines[1], "search walk: fast (markers compiled at load time)");
    EXPECT_TRUE(lines[2].starts_with("search " + closed + ": no reply")) << lines[2];
    EXPECT_EQ(lines[3], "search " + open + ": a page");
    EXPECT_EQ(lines[4], "answered: " + open);
    EXPECT_EQ(lines[5], "request: GET " + open + "/other/s?q=xinghe&t=all");
    EXPECT_EQ(lines[6], "rows found for \"xinghe\": 2");
    EXPECT_EQ(lines[7], "first row: 星河守望者 -> /other/film/12.html");
    EXPECT_EQ(lines[8], "detail " + open + "/other/film/12.html: a page");
    EXPECT_EQ(lines[9], "links found: 4 in 4 blocks");

    const TempFile changed(otherDefinition({open}, {{"entry-end = '</li>'", "entry-end = '</tr>'"}}));
    const auto broken = runCli({"site", "check", changed.path(), "--keyword", "xinghe"});
    EXPECT_EQ(broken.status, 5);
    EXPECT_NE(broken.out.find("why: nothing found: the page has no \"entry end\" marker"), std::string::npos)
        << broken.out;

    const auto none =
        runCli({"site", "check", "demo-other", "--base", siteAddress(lumvar::test::refusedPort())});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.out.find("search: no address answered with a page"), std::string::npos) << none.out;
}

// Validate notes when the fast walk refuses a definition's markers.
TEST(CliSiteValidateNoteTest, ValidateNotesTheFastWalksRefusal) {
    const TempFile refused(otherDefinition({"http://127.0.0.1:1"}, {{"end = '</time>'", "end = '<'"}}));
    const auto run = runCli({"site", "validate", refused.path()});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(refused.path() + ": note: the fast walk does not take these markers ("),
              std::string::npos)
        << run.out;
    const auto plain =
        runCli({"site", "validate", std::string(LUMVAR_SOURCE_SITES_DIR) + "/demo-other.toml"});
    EXPECT_EQ(plain.out.find("note:"), std::string::npos) << plain.out;
}

}  // namespace
