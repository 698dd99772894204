// Where definitions are found and which one wins: a shipped and a user folder
// of their own under a temporary directory.
#include "core/site/site_catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumvar::site {
namespace {

namespace fs = std::filesystem;

// Owns one folder for the length of a test: the constructor makes it and the destructor removes it
// with all it holds, so tests share no files.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp needs six X at the end and writes the real name over them, so the pattern is a
        // mutable string and is stored only after the call.
        std::string pattern = (fs::temp_directory_path() / "lumvar-sites-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        m_path = pattern;
    }
    ~TempFolder() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor, which would end the test program.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes `text` to `relative` (folders made as needed); gives its path.
    std::string write(const std::string& relative, const std::string& text) const {
        const fs::path path = m_path / relative;
        fs::create_directories(path.parent_path());
        // Binary mode keeps line ends as given. The temporary stream closes at the end of this
        // statement, so the file is complete before its path is handed out.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    [[nodiscard]] std::string path(const std::string& relative = {}) const {
        // Joining an empty path would add a trailing separator, and summary() counts on the root
        // having none.
        return relative.empty() ? m_path.string() : (m_path / relative).string();
    }

private:
    fs::path m_path;
};

// A valid definition of `id` named `name`.
std::string definition(const std::string& id, const std::string& name) {
    // Both values go into quoted TOML strings unescaped, so they must hold no quote or backslash.
    return "schema = 1\nid = \"" + id + "\"\nname = \"" + name +
           "\"\nencoding = \"gbk\"\naddresses = [\"http://127.0.0.1:8080\"]\n"
           "[search]\nmethod = \"POST\"\naddress = \"{site}/s.asp?k={keyword}\"\n"
           "[results]\nregion = { start = '<h1>', end = '<h2>' }\nentry-end = '</ol>'\n"
           "[results.fields]\nname = { start = '<i>', end = '</i>' }\ntype = { start = '<b>', end = '</b>' "
           "}\n"
           "resource = { start = '<u>', end = '</u>' }\ntime = { start = '<s>', end = '</s>' }\n"
           "detail = { start = '<a>', end = '</a>' }\n"
           "[links]\nblock = { start = '<ul>', end = '</ul>' }\ntitle = { start = '<q>', end = '</q>' }\n"
           "link = { start = '<p>', end = '</p>' }\n";
}

// One line per entry: id, origin, path (relative to the temporary folder),
// and what it replaces or why it is unused.
std::vector<std::string> summary(const std::vector<CatalogueEntry>& entries, const TempFolder& root) {
    std::vector<std::string> lines;
    auto relative = [&root](const std::string& path) {
        // Cuts the root and the separator after it, so root/user/a.toml becomes user/a.toml. The
        // word built-in does not begin with the root and stays whole.
        return path.starts_with(root.path()) ? path.substr(root.path().size() + 1) : path;
    };
    for (const CatalogueEntry& entry : entries) {
        std::string line =
            entry.id + " " + std::string(originName(entry.origin)) + " " + relative(entry.path);
        // The three optional parts are tested one by one, so an entry that wrongly had two of them
        // would show both and fail the comparison.
        if (entry.overrides) line += " replaces " + relative(*entry.overrides);
        if (entry.duplicateOf) line += " duplicate of " + relative(*entry.duplicateOf);
        if (entry.error) {
            line +=
                " broken at " + std::to_string(entry.error->line) + ":" + std::to_string(entry.error->column);
        }
        lines.push_back(line);
    }
    return lines;
}

// The expected list has the winner for each id first, then the user files that are not used. The
// text file gets no entry at all.
TEST(SiteCatalogueTest, UserFilesReplaceShippedOnesWhichReplaceTheBuiltInSite) {
    const TempFolder root;
    root.write("shipped/a.toml", definition("a", "Shipped A"));
    root.write("shipped/b.toml", definition("b", "Shipped B"));
    root.write("shipped/notes.txt", "not a definition");
    root.write("user/a.toml", definition("a", "User A"));
    root.write("user/builtin.toml", definition("builtin", "Mended built-in"));
    root.write("user/b.toml", "schema = 1\nid = \"b\"\n");  // broken: B stays the shipped one
    root.write("user/c.toml", definition("c", "User C"));
    root.write("user/d.toml", definition("c", "Another C"));  // the same id again
    const SiteFolders folders{root.path("shipped"), root.path("user")};

    EXPECT_EQ(summary(listSites(folders), root), (std::vector<std::string>{
                                                     "a user user/a.toml replaces shipped/a.toml",
                                                     "b shipped shipped/b.toml",
                                                     "builtin user user/builtin.toml replaces built-in",
                                                     "c user user/c.toml",
                                                     "b user user/b.toml broken at 1:1",
                                                     "c user user/d.toml duplicate of user/c.toml",
                                                 }));

    struct Case {
        const char* wanted;
        const char* name;  // nullptr: no site
    };
    const Case cases[] = {
        {"a", "User A"},
        {"builtin", "Mended built-in"},
        {"c", "User C"},
        {"b", nullptr},               // the user's broken b.toml is told, not passed over
        {"shipped/a.toml", nullptr},  // a relative path is taken as it is: not found from here
        {"unknown", nullptr},
    };
    // A refused name must also carry an error, so an empty result without a reason fails too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        const LoadedSite loaded = resolveSite(c.wanted, folders);
        if (c.name == nullptr) {
            EXPECT_FALSE(loaded.site);
            EXPECT_NE(loaded.firstError(), nullptr);
        } else {
            ASSERT_TRUE(loaded.site);
            EXPECT_EQ(loaded.site->name, c.name);
        }
    }
    // The broken file has only schema and id. Of the top-level keys that definition() writes,
    // name, encoding, addresses, search, results and links are missing: six errors, hence the
    // first one and "5 more" in the setting's message below.
    EXPECT_EQ(resolveSite("b", folders).diagnostics.front().text(),
              root.path("user/b.toml") + ":1:1: error: missing key 'name'");
    EXPECT_EQ(resolveSite("unknown", folders).diagnostics.front().text(),
              "error: no site has the id 'unknown' (known: builtin, a, b, c)");
    // A full path goes straight to that file, so the shipped b loads here although the id b is
    // refused because of the user's file.
    ASSERT_TRUE(resolveSite(root.path("shipped/b.toml"), folders).site);
    EXPECT_EQ(resolveSite(root.path("shipped/b.toml"), folders).site->source, root.path("shipped/b.toml"));
    EXPECT_EQ(*siteSettingProblem("b", folders),
              root.path("user/b.toml") +
                  ":1:1: error: missing key 'name' (and 5 more; lumvar-cli site validate " +
                  root.path("user/b.toml") + " lists them)");
    EXPECT_FALSE(siteSettingProblem("a", folders));
}

// A shipped folder that does not exist and an empty user folder name both count as no files, not
// as errors.
TEST(SiteCatalogueTest, WithoutFilesOnlyTheBuiltInSiteIsThere) {
    const SiteFolders none{"/nonexistent/shipped", ""};
    EXPECT_EQ(listSites(none).size(), 1u);
    EXPECT_EQ(listSites(none).front().origin, SiteOrigin::BuiltIn);
    const LoadedSite builtIn = resolveSite("builtin", none);
    ASSERT_TRUE(builtIn.site);
    EXPECT_EQ(*builtIn.site, builtInSite());
    // A .toml ending or a separator is enough to mean a file; a bare word is an id.
    EXPECT_TRUE(namesSiteFile("x.toml"));
    EXPECT_TRUE(namesSiteFile("./x"));
    EXPECT_FALSE(namesSiteFile("demo"));
}

TEST(SiteCatalogueTest, FoldersComeFromTheEnvironmentAndTheExecutablesPlace) {
    const TempFolder root;
    // Writing this file makes the installed folder exist, which the lookup from usr/bin needs. The
    // executable itself is never made.
    root.write("usr/share/lumvar/sites/demo.toml", definition("demo", "Demo"));
    std::map<std::string, std::string> variables;
    // The map is captured by reference, so each assignment to it below changes what the next
    // siteFolders() call sees. A name not in the map gives null, as getenv does.
    const SiteEnvironment environment = [&variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };

    variables = {{"HOME", "/home/me"}};
    SiteFolders folders = siteFolders(environment, root.path("usr/bin/lumvar-cli"));
    EXPECT_EQ(folders.shipped, root.path("usr/share/lumvar/sites"));
    EXPECT_EQ(folders.user, "/home/me/.config/lumvar/sites");

    // Both variables win over the fallbacks: the installed folder still exists and HOME is still
    // set, yet neither is used.
    variables = {{"HOME", "/home/me"}, {"XDG_CONFIG_HOME", "/cfg"}, {"LUMVAR_SITES_DIR", "/elsewhere"}};
    folders = siteFolders(environment, root.path("usr/bin/lumvar-cli"));
    EXPECT_EQ(folders.shipped, "/elsewhere");
    EXPECT_EQ(folders.user, "/cfg/lumvar/sites");

    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask; an
    // executable outside an installation finds the build tree's copies.
    variables = {{"XDG_CONFIG_HOME", "cfg"}};
    folders = siteFolders(environment, root.path("bin/lumvar-cli"));
    EXPECT_EQ(folders.shipped, LUMVAR_BUILD_SITES_DIR);
    // With the relative value ignored and HOME unset nothing is left to build a user folder from,
    // which an empty string stands for.
    EXPECT_EQ(folders.user, "");
}

}  // namespace
}  // namespace lumvar::site
