// lumvar-cli's site definitions: `sites`, `site validate` and --site, run as a
// process with a shipped folder of its own (LUMVAR_SITES_DIR).

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/programs/lumvar-cli/cli_test_support.h"
#include "tests/support/raw_server.h"

namespace {

namespace fs = std::filesystem;
using lumvar::testing::linesOf;
using lumvar::testing::runCli;
using lumvar::testing::TempFile;

// A valid definition of id `id`, one warning (the marker 'title="').
std::string definition(const std::string& id) {
    std::ifstream in(LUMVAR_SOURCE_SITES_DIR "/demo.toml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.replace(text.find("id = \"demo\""), 11, "id = \"" + id + "\"");
    return text;
}

class ShippedFolder {
public:
    ShippedFolder() {
        std::string pattern = (fs::temp_directory_path() / "lumvar-cli-sites-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        m_path = pattern;
    }
    ~ShippedFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    ShippedFolder(const ShippedFolder&) = delete;
    ShippedFolder& operator=(const ShippedFolder&) = delete;
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(m_path + "/" + name, std::ios::binary) << text;
        return m_path + "/" + name;
    }
    [[nodiscard]] std::string environment() const { return "LUMVAR_SITES_DIR=" + m_path; }

private:
    std::string m_path;
};

TEST(CliSiteTest, SitesListsEveryDefinitionWithItsOrigin) {
    const ShippedFolder shipped;
    const std::string good = shipped.write("films.toml", definition("films"));
    const std::string broken = shipped.write("typo.toml", "schema = 1\nid = \"typo\"\nnmae = \"x\"\n");
    const auto run = runCli({"sites"}, {shipped.environment()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(linesOf(run.out),
              (std::vector<std::string>{
                  "builtin\tBuilt-in film site\tbuilt-in\tbuilt-in",
                  "films\tDemo film site\tshipped\t" + good,
                  "typo\t\tshipped\t" + broken + "\tbroken: " + broken + ":1:1: error: missing key 'name'",
              }));
}

TEST(CliSiteTest, ValidateTellsEveryProblemWithItsPlaceAndExitsByTheVerdict) {
    const TempFile valid(definition("films"));
    const auto ok = runCli({"site", "validate", valid.path()});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.err, "");
    const std::vector<std::string> okLines = linesOf(ok.out);
    ASSERT_EQ(okLines.size(), 4u) << ok.out;  // the three warnings of the demo markers, then the verdict
    EXPECT_TRUE(okLines[0].starts_with(valid.path() + ":")) << okLines[0];
    EXPECT_NE(okLines[0].find(": warning: marker 'results.region.start'"), std::string::npos) << okLines[0];
    EXPECT_EQ(okLines[3], valid.path() + ": valid: site 'films' (Demo film site), 3 warnings");

    std::string text = definition("films");
    text.replace(text.find("delay-ms = 0"), 12, "delay-ms = \"0\"");
    text.replace(text.find("entry-end"), 9, "entry-ends");
    const TempFile invalid(text);
    const auto bad = runCli({"site", "validate", invalid.path()});
    EXPECT_EQ(bad.status, 4);
    const std::vector<std::string> badLines = linesOf(bad.out);
    ASSERT_EQ(badLines.size(), 7u) << bad.out;
    EXPECT_EQ(badLines[0], invalid.path() + ":10:12: error: 'delay-ms' must be an integer, not a string");
    EXPECT_EQ(badLines[1], invalid.path() + ":16:1: error: missing key 'results.entry-end'");
    EXPECT_EQ(badLines[3], invalid.path() +
                               ":18:1: error: unknown key 'results.entry-ends' (keys of [results]: "
                               "region entry-end no-results fields)");
    EXPECT_EQ(badLines[6], invalid.path() + ": invalid: 3 errors, 3 warnings");

    const auto missing = runCli({"site", "validate", "/nonexistent/x.toml"});
    EXPECT_EQ(missing.status, 4);
    EXPECT_EQ(missing.out,
              "/nonexistent/x.toml:1:1: error: cannot read the file: No such file or directory\n"
              "/nonexistent/x.toml: invalid: 1 error, 0 warnings\n");

    struct Usage {
        std::vector<std::string> args;
        std::string err;
    };
    const Usage usages[] = {
        {{"site"}, "site needs a subcommand (validate FILE, check [ID|FILE])"},
        {{"site", "probe", "x"}, "unknown site subcommand probe (validate FILE, check [ID|FILE])"},
        {{"site", "validate"}, "site validate needs a FILE"},
        {{"sites", "extra"}, "unexpected argument extra"},
        {{"sites", "--json"},
         "sites takes none of --base, --json, --links-only, --real, --unique, --format and --pick"},
    };
    for (const Usage& usage : usages) {
        SCOPED_TRACE(usage.err);
        const auto run = runCli(usage.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "lumvar-cli: " + usage.err + " (see lumvar-cli --help)\n");
    }
}

// --site is resolved before anything is sent: an unknown id or a broken file
// is a usage error naming why; a good one lets the run go on.
TEST(CliSiteTest, ASiteOptionThatNamesNoDefinitionStopsTheRun) {
    const ShippedFolder shipped;
    shipped.write("films.toml", definition("films"));
    const TempFile broken("schema = 2\n");
    lumvar::test::RawServer server(lumvar::testing::replyWith(""));
    const std::string base = server.url("/s?k=");

    const auto unknown = runCli({"search", "x", "--base", base, "--site", "nope"}, {shipped.environment()});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err,
              "lumvar-cli: --site nope: error: no site has the id 'nope' (known: builtin, films) "
              "(see lumvar-cli --help)\n");
    const auto bad = runCli({"links", server.url("/d"), "--site=" + broken.path()}, {shipped.environment()});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(
        bad.err,
        "lumvar-cli: --site " + broken.path() + ": " + broken.path() +
            ":1:10: error: schema 2 is not known (this Lumvar reads schema 1) (see lumvar-cli --help)\n");
    EXPECT_TRUE(server.requests().empty());

    const auto good = runCli({"search", "x", "--base", base, "--site", "films"}, {shipped.environment()});
    EXPECT_EQ(good.status, 1) << good.err;  // the empty page has no results
    EXPECT_EQ(server.requests().size(), 1u);

    // From the settings file: told, and the built-in site stays.
    const TempFile config("site = nope\n");
    const auto fromFile =
        runCli({"search", "x", "--base", base, "--config", config.path()}, {shipped.environment()});
    EXPECT_EQ(fromFile.status, 1);
    EXPECT_EQ(fromFile.err,
              "lumvar-cli: site nope: error: no site has the id 'nope' (known: builtin, films); the "
              "built-in site is used\nlumvar-cli: nothing found\n");

    const auto help = runCli({"--help"});
    for (const char* word :
         {"lumvar-cli sites", "lumvar-cli site validate FILE", "--site ID|FILE", "4 site validate"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
}

}  // namespace
