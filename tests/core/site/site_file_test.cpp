// Definition files: every refusal with its place, the GBK warning, a valid
// file read whole, and the shipped files against the built-in site.
#include "core/site/site_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/site/site_definition.h"

namespace lumvar::site {
namespace {

// Valid, no warnings; the line numbers are those the cases below expect.
constexpr std::string_view kValid =
    "schema = 1\n"                                                             // 1
    "id = \"test\"\n"                                                          // 2
    "name = \"Test site\"\n"                                                   // 3
    "encoding = \"gbk\"\n"                                                     // 4
    "addresses = [\"http://127.0.0.1:8080\"]\n"                                // 5
    "[search]\n"                                                               // 6
    "method = \"POST\"\n"                                                      // 7
    "address = \"{site}/search.asp?keyword={keyword}\"\n"                      // 8
    "[results]\n"                                                              // 9
    "region = { start = '<div id=\"list\">', end = '<div id=\"xinxii\">' }\n"  // 10
    "entry-end = '</ol>'\n"                                                    // 11
    "[results.fields]\n"                                                       // 12
    "name = { start = '/\">', end = '</a>' }\n"                                // 13
    "type = { start = '<b>', end = '</b>' }\n"                                 // 14
    "resource = { start = '<span>', end = '</span>' }\n"                       // 15
    "time = { start = '<strong>', end = '</strong>' }\n"                       // 16
    "detail = { start = '<a href=\"', end = '/\">' }\n"                        // 17
    "[links]\n"                                                                // 18
    "block = { start = '<ul class=\"downurl\"', end = '<script>echoDown' }\n"  // 19
    "title = { start = ' title=\"', end = '\" target' }\n"                     // 20
    "link = { start = ' href=\"', end = '\" title' }\n";                       // 21

// `text` (kValid by default) with the first `from` replaced by `to`.
std::string edited(std::string_view from, std::string_view to, std::string text = std::string(kValid)) {
    // Only the first match changes, so the search text must be long enough to hit the intended
    // place. A miss is reported but does not stop the test, since gtest's fatal assertions cannot
    // be used in a function that returns a value; the text then comes back unedited. Passing an
    // earlier result as the third argument chains edits.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Each text holds file, line, column, severity and message, so comparing these lists checks all of
// them and their order at once.
std::vector<std::string> textsOf(const LoadedSite& loaded) {
    std::vector<std::string> texts;
    for (const SiteDiagnostic& diagnostic : loaded.diagnostics) texts.push_back(diagnostic.text());
    return texts;
}

// Lines and columns count from 1. An error about a value points at its first character, the
// opening quote included: in the id line the quote is the sixth character, so a bad id is at 2:6.
// An error about one entry of an array points at that entry, 5:14, while an empty array is marked
// at its bracket, 5:13. A missing key has no place of its own and gets that of its table's header,
// or 1:1 for the top level.
TEST(SiteFileTest, BrokenDefinitionsAreRefusedWithTheirPlace) {
    struct Case {
        const char* name;
        std::string text;
        // The full list, so a follow-on error that should not be there fails the case as well. The
        // misspelt key gives two: the right key is missing from its table, and the wrong one is
        // unknown where it stands.
        std::vector<std::string> diagnostics;
    };
    // Each edit breaks one rule and keeps the others. The body sent with GET holds no {keyword},
    // or the rule that it stands exactly once would fail too. The port 65536 is one above the
    // highest allowed. The unclosed id string is ten characters long, so the error is at column
    // 11, where the line end stands inside the string. The gb18030 case shows that markers must
    // fit GBK whatever encoding the site itself uses.
    const Case cases[] = {
        {"a typo in a key",
         edited("entry-end =", "entry-ends ="),
         {"t.toml:9:1: error: missing key 'results.entry-end'",
          "t.toml:11:1: error: unknown key 'results.entry-ends' (keys of [results]: region entry-end "
          "no-results "
          "fields)"}},
        {"a missing key", edited("name = \"Test site\"\n", ""), {"t.toml:1:1: error: missing key 'name'"}},
        {"a missing table's key placed at the table",
         edited("time = { start = '<strong>', end = '</strong>' }\n", ""),
         {"t.toml:12:1: error: missing key 'results.fields.time'"}},
        {"a wrong type",
         edited("schema = 1", "schema = \"1\""),
         {"t.toml:1:10: error: 'schema' must be an integer, not a string"}},
        {"a newer schema",
         edited("schema = 1", "schema = 2"),
         {"t.toml:1:10: error: schema 2 is not known (this Lumvar reads schema 1)"}},
        {"a bad id",
         edited("\"test\"", "\"Test_1\""),
         {"t.toml:2:6: error: id 'Test_1' is not lower-case letters, digits and '-'"}},
        {"an empty marker",
         edited("'</ol>'", "''"),
         {"t.toml:11:13: error: marker 'results.entry-end' is empty"}},
        {"a marker GBK cannot hold",
         edited("'</ol>'", "'</ol>\xF0\x9F\x98\x80'"),
         {"t.toml:11:13: error: 'results.entry-end' '</ol>\xF0\x9F\x98\x80' holds a character GBK lacks (the "
          "core "
          "keeps texts as GBK)"}},
        {"a gb18030 site's marker GBK cannot hold",
         "challenge = ['\xF0\x9F\x98\x80']\n" + edited("\"gbk\"", "\"gb18030\""),
         {"t.toml:1:14: error: 'challenge' '\xF0\x9F\x98\x80' holds a character GBK lacks (the core keeps "
          "texts as "
          "GBK)"}},
        {"an unknown table",
         std::string(kValid) + "[search.x]\n",
         {"t.toml:22:9: error: unknown key 'search.x' (keys of [search]: method address body)"}},
        {"{keyword} twice",
         edited("{site}/search.asp?keyword={keyword}", "{site}/s?k={keyword}&q={keyword}"),
         {"t.toml:8:11: error: {keyword} stands more than once in 'search.address' and 'search.body' (it "
          "must "
          "stand exactly once)"}},
        {"{keyword} nowhere",
         edited("{site}/search.asp?keyword={keyword}", "{site}/search.asp"),
         {"t.toml:8:11: error: {keyword} stands nowhere in 'search.address' and 'search.body' (it must stand "
          "exactly once)"}},
        {"{keyword} in the address and the body",
         edited("method = \"POST\"\n", "method = \"POST\"\nbody = \"k={keyword}\"\n"),
         {"t.toml:9:11: error: {keyword} stands more than once in 'search.address' and 'search.body' (it "
          "must "
          "stand exactly once)"}},
        {"a body with GET",
         edited("method = \"POST\"\n", "method = \"GET\"\nbody = \"a=b\"\n"),
         {"t.toml:8:8: error: 'search.body' is set but a GET request sends no body"}},
        {"an unknown method",
         edited("\"POST\"", "\"PUT\""),
         {"t.toml:7:10: error: 'search.method' 'PUT' is not GET or POST"}},
        {"an address with a path",
         edited("http://127.0.0.1:8080", "http://127.0.0.1:8080/films"),
         {"t.toml:5:14: error: address 'http://127.0.0.1:8080/films' in 'addresses' has a path, query or '/' "
          "after "
          "the host (the address is scheme://host[:port] only)"}},
        {"an address of another scheme",
         edited("http://127.0.0.1:8080", "ftp://127.0.0.1"),
         {"t.toml:5:14: error: address 'ftp://127.0.0.1' in 'addresses' does not begin with http:// or "
          "https://"}},
        {"an address without a host",
         edited("http://127.0.0.1:8080", "http://:8080"),
         {"t.toml:5:14: error: address 'http://:8080' in 'addresses' has no host"}},
        {"a port out of range",
         edited("http://127.0.0.1:8080", "http://127.0.0.1:65536"),
         {"t.toml:5:14: error: address 'http://127.0.0.1:65536' in 'addresses' has a port that is not a "
          "number "
          "from 1 to 65535"}},
        {"no address",
         edited("[\"http://127.0.0.1:8080\"]", "[]"),
         {"t.toml:5:13: error: 'addresses' is empty (the site needs at least one)"}},
        {"a bad encoding name",
         edited("\"gbk\"", "\"big5\""),
         {"t.toml:4:12: error: encoding 'big5' is not gbk, gb18030 or utf-8"}},
        {"a TOML syntax error",
         edited("id = \"test\"", "id = \"test"),
         {"t.toml:2:11: error: TOML syntax: Error while parsing string: unescaped control characters other "
          "than TAB "
          "(U+0009) are explicitly prohibited"}},
        {"a key twice",
         edited("entry-end = '</ol>'\n", "entry-end = '</ol>'\nentry-end = '</li>'\n"),
         {"t.toml:12:13: error: TOML syntax: Error while parsing key-value pair: cannot redefine existing "
          "string "
          "'entry-end'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is parsed from memory; the file name is only a label that the diagnostics begin
        // with.
        const LoadedSite loaded = parseSiteText(c.text, "t.toml");
        // One error is enough to withhold the site, even when the rest of the file could be read.
        EXPECT_FALSE(loaded.site);
        EXPECT_EQ(textsOf(loaded), c.diagnostics);
    }
}

// The cases sit on the edges of the two ranges: '?' is 0x3F, just below the first, '@' is 0x40 and
// '~' is 0x7E, its ends, and 0x7F is the gap between them. Only a marker's first byte counts, so
// '<b>' passes although its second byte, 0x62, lies in the range.
TEST(SiteFileTest, MarkersThatCanBeASecondGbkByteAreWarnedOf) {
    struct Case {
        // The value brings its own TOML quotes. 0x7F needs the double-quoted form with an escape,
        // as TOML allows no raw control character of that kind in a string.
        const char* value;  // as written in the file
        bool warned;
    };
    // 0x40-0x7E and 0x80-0xFE are second bytes of GBK two-byte characters.
    const Case cases[] = {
        {"'<b>'", false}, {"'?x'", false},         {"'@x'", true},   {"'title=\"'", true},
        {"'~x'", true},   {"\"\\u007Fx\"", false}, {"'更新'", true},  // GBK B8 FC D0 C2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The value takes the place of the entry-end marker, so a warning can only be at 11:13.
        // The other markers in kValid begin with bytes below 0x40 and add none.
        const LoadedSite loaded = parseSiteText(edited("'</ol>'", c.value), "t.toml");
        // A warning does not refuse the file, so the site must be there in both kinds of case.
        ASSERT_TRUE(loaded.site) << textsOf(loaded).front();
        if (!c.warned) {
            EXPECT_EQ(textsOf(loaded), std::vector<std::string>{});
            continue;
        }
        // Fatal, because the checks after it index the first diagnostic.
        ASSERT_EQ(loaded.diagnostics.size(), 1u);
        EXPECT_EQ(loaded.diagnostics[0].severity, Severity::Warning);
        // Only the place and the key are compared here; the full wording is checked in the next
        // test.
        EXPECT_TRUE(
            loaded.diagnostics[0].text().starts_with("t.toml:11:13: warning: marker 'results.entry-end' "))
            << loaded.diagnostics[0].text();
    }
}

// Sets the optional keys that kValid leaves out, except the search body, and compares the whole
// definition, so a value that is dropped or lands in the wrong field is noticed.
TEST(SiteFileTest, AValidFileGivesEveryValueAsGbk) {
    std::string text = edited("region = { start = '<div id=\"list\">'", "region = { start = '更新时间'");
    // The key is replaced by a new line plus itself, which puts no-results on the line before it.
    text = edited("entry-end", "no-results = '没有找到'\nentry-end", text);
    text =
        "old-addresses = [\"https://old.example\", \"http://[::1]:81\"]\n"
        "delay-ms = 250\n"
        "challenge = ['<title>Just a moment', '验证']\n" +
        text;
    const LoadedSite loaded = parseSiteText(text, "dir/t.toml");
    ASSERT_TRUE(loaded.site) << textsOf(loaded).front();
    // Chinese markers begin with a GBK lead byte, which is a second byte too.
    const std::string_view why =
        " begins with a byte that can also be the second byte of a GBK two-byte character; it can be missed "
        "or "
        "found inside a character in GBK text";
    // The warnings come in file order. The challenge marker that begins with '<' gives none, so
    // the only one for that key is at column 38, where the second array entry starts.
    EXPECT_EQ(textsOf(loaded),
              (std::vector<std::string>{
                  "dir/t.toml:3:38: warning: marker 'challenge' '验证'" + std::string(why),
                  "dir/t.toml:13:20: warning: marker 'results.region.start' '更新时间'" + std::string(why),
                  "dir/t.toml:14:14: warning: marker 'results.no-results' '没有找到'" + std::string(why)}));

    // The file is UTF-8 but the definition keeps its texts as GBK, so the Chinese markers are
    // spelled out here as bytes, two for each character: the four characters of the region start
    // become eight bytes.
    SiteDefinition expected;
    expected.schema = 1;
    expected.id = "test";
    expected.name = "Test site";
    expected.encoding = Encoding::Gbk;
    expected.addresses = {"http://127.0.0.1:8080"};
    expected.oldAddresses = {"https://old.example", "http://[::1]:81"};
    // The file sets no body, and that reads as an empty string.
    expected.search = SearchRequestRule{Method::Post, "{site}/search.asp?keyword={keyword}", ""};
    expected.results.region = {"\xB8\xFC\xD0\xC2\xCA\xB1\xBC\xE4", "<div id=\"xinxii\">"};  // 更新时间
    expected.results.entryEnd = "</ol>";
    expected.results.noResults = "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD";  // 没有找到
    // The values are given by position, in the order name, type, resource, time, detail. They all
    // have the same type, so the compiler would not notice two of them swapped.
    expected.results.fields = {Between{"/\">", "</a>"}, Between{"<b>", "</b>"}, Between{"<span>", "</span>"},
                               Between{"<strong>", "</strong>"}, Between{"<a href=\"", "/\">"}};
    expected.links = DetailPageRules{
        {"<ul class=\"downurl\"", "<script>echoDown"}, {" title=\"", "\" target"}, {" href=\"", "\" title"}};
    expected.challengeMarkers = {"<title>Just a moment", "\xD1\xE9\xD6\xA4"};  // 验证
    expected.delay = std::chrono::milliseconds(250);
    // The label given to parseSiteText() becomes the source, and it takes part in the comparison.
    expected.source = "dir/t.toml";
    EXPECT_EQ(*loaded.site, expected);
}

TEST(SiteFileTest, GetSitesOtherEncodingsAndCrlfLinesLoad) {
    std::string crlf;
    // Puts a carriage return before each line feed, so one parse covers both the CRLF line ends
    // and the gb18030 name.
    for (char c : edited("\"gbk\"", "\"gb18030\"")) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const LoadedSite gb18030 = parseSiteText(crlf, "t.toml");
    ASSERT_TRUE(gb18030.site);
    EXPECT_EQ(gb18030.site->encoding, Encoding::Gb18030);
    const LoadedSite utf8 = parseSiteText(edited("\"gbk\"", "\"utf-8\""), "t.toml");
    ASSERT_TRUE(utf8.site);
    EXPECT_EQ(utf8.site->encoding, Encoding::Utf8);
    // GET is accepted here because the file has no body and {keyword} stands in the address.
    const LoadedSite get = parseSiteText(edited("\"POST\"", "\"GET\""), "t.toml");
    ASSERT_TRUE(get.site);
    EXPECT_EQ(get.site->search.method, Method::Get);
}

// A file that cannot be read has no line to point at, so the error is placed at 1:1 and goes
// through the same list as the parse errors.
TEST(SiteFileTest, AnUnreadableFileIsOneErrorAtItsStart) {
    const LoadedSite missing = loadSiteFile("/nonexistent/site.toml");
    EXPECT_FALSE(missing.site);
    EXPECT_EQ(
        textsOf(missing),
        std::vector<std::string>{"/nonexistent/site.toml:1:1: error: cannot read the file: No such file or "
                                 "directory"});
    // A path that exists but is a folder gets a message of its own instead of the system's error
    // text.
    const LoadedSite folder = loadSiteFile("/tmp");
    EXPECT_EQ(textsOf(folder),
              std::vector<std::string>{"/tmp:1:1: error: cannot read the file: it is a folder"});
}

// The shipped builtin.toml says what the compiled-in table says: in the source
// tree with the default site host, in the build tree with the build's.
TEST(SiteFileTest, TheShippedBuiltInFileIsTheBuiltInSite) {
    // The folder macro is joined to the file name as adjacent string literals, so the build must
    // define it as a quoted string.
    const LoadedSite source = loadSiteFile(LUMVAR_SOURCE_SITES_DIR "/builtin.toml");
    ASSERT_TRUE(source.site) << textsOf(source).front();
    // Starts from the compiled-in table and changes only the source and the addresses. A change to
    // any other compared value must therefore be made in both the table and builtin.toml, or this
    // test fails.
    SiteDefinition expected = builtInSite();
    expected.source = LUMVAR_SOURCE_SITES_DIR "/builtin.toml";
    expected.addresses = {"http://127.0.0.1:18080"};
    EXPECT_EQ(*source.site, expected);

    const LoadedSite built = loadSiteFile(LUMVAR_BUILD_SITES_DIR "/builtin.toml");
    ASSERT_TRUE(built.site) << textsOf(built).front();
    // Begins afresh from the table, because the copy above already holds the source tree's
    // address. Here the addresses must match the table's own.
    expected = builtInSite();
    expected.source = LUMVAR_BUILD_SITES_DIR "/builtin.toml";
    EXPECT_EQ(*built.site, expected);

    // The demo site writes the built-in site's markup.
    const LoadedSite demo = loadSiteFile(LUMVAR_SOURCE_SITES_DIR "/demo.toml");
    ASSERT_TRUE(demo.site) << textsOf(demo).front();
    EXPECT_EQ(demo.site->id, "demo");
    // Only the markup rules and the search request must agree; the other values of the demo site
    // may differ from the built-in ones.
    EXPECT_EQ(demo.site->results, builtInSite().results);
    EXPECT_EQ(demo.site->links, builtInSite().links);
    EXPECT_EQ(demo.site->search, builtInSite().search);
}

// The key-by-key example of docs/sites.md is a definition that loads.
TEST(SiteFileTest, TheDocumentedExampleLoads) {
    // If the document cannot be opened, the text stays empty and the search for the opening fence
    // fails the test.
    std::ifstream in(LUMVAR_SOURCE_SITES_DIR "/../docs/sites.md");
    std::ostringstream doc;
    doc << in.rdbuf();
    const std::string text = doc.str();
    const std::size_t start = text.find("```toml\n");
    ASSERT_NE(start, std::string::npos);
    // The opening fence with its line end is eight characters long. The search for the closing one
    // starts behind it, or it would find the opening fence again.
    const std::size_t end = text.find("```", start + 8);
    ASSERT_NE(end, std::string::npos);
    // With the opening fence at 100 and the closing one at 500, this takes 392 characters from 108
    // on: the lines between the fences. Later TOML blocks in the document are not tried.
    const LoadedSite loaded = parseSiteText(text.substr(start + 8, end - start - 8), "sites.md");
    ASSERT_TRUE(loaded.site) << textsOf(loaded).front();
    EXPECT_EQ(loaded.site->id, "films");
}

}  // namespace
}  // namespace lumvar::site
