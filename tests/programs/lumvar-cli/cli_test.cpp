// lumvar-cli run as a process, as a user or a script runs it, against the demo
// film site and scripted servers on loopback.

#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "lumvar/build_settings.h"
#include "core/site/site_markup_writer.h"
#include "tests/programs/lumvar-cli/cli_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/raw_server.h"
#include "programs/demo_site/demo_site.h"

namespace {

using lumvar::demo::DemoSite;
using lumvar::test::RawConnection;
using lumvar::test::RawServer;

using lumvar::testing::detailPage;
using lumvar::testing::linesOf;
using lumvar::testing::replyWith;
using lumvar::testing::runCli;
using Outcome = lumvar::testing::ChildOutcome;

class CliTest : public ::testing::Test {
protected:
    DemoSite m_site;
};

// The two titles whose names begin with 星河, as the demo catalogue lists them.
constexpr std::string_view kStarwatchRows =
    "1\t星河守望者\t电影\tHD1080P国语中字\t2016-06-08\t/movie/12\n"
    "2\t星河守望者2\t电影\tHD720P国语中字\t2016-06-09\t/movie/13\n";

TEST_F(CliTest, SearchPrintsOneTabSeparatedRowPerResult) {
    struct Case {
        const char* name;
        const char* keyword;
    };
    const Case cases[] = {
        {"Chinese keyword from UTF-8 argv", "星河"},
        {"pinyin", "xinghe"},
        {"English with a space", "Starwatch Keepers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = runCli({"search", c.keyword, "--base", m_site.searchBaseUrl()});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, kStarwatchRows);
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(CliTest, SearchThatFindsNothingExitsWithOne) {
    const Outcome run = runCli({"search", "zzzz", "--base", m_site.searchBaseUrl()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "lumvar-cli: nothing found\n");
}

TEST_F(CliTest, SearchJsonIsOneDocument) {
    struct Case {
        const char* name;
        const char* keyword;
        int status;
        const char* document;
    };
    const Case cases[] = {
        {"one result", "xingheshouwangzhe2", 0,
         R"({"found": true, "count": 1, "rows": [{"number": 1, "name": "星河守望者2", "type": "电影", )"
         R"("resource": "HD720P国语中字", "time": "2016-06-09", "detail": "/movie/13"}]})"
         "\n"},
        {"nothing found", "zzzz", 1,
         R"({"found": false, "count": 0, "rows": []})"
         "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = runCli({"--json", "search", c.keyword, "--base=" + m_site.searchBaseUrl()});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.document);
    }
}

TEST(CliRequestTest, SearchPostsTheKeywordsGbkBytesWithAnEmptyBody) {
    RawServer server(replyWith(""));
    const Outcome run = runCli({"search", "中 a-b_", "--base", server.url("/search.asp?keyword=")});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("POST /search.asp?keyword=%D6%D0%20a-b%5F HTTP/1.1\r\n", 0), 0u)
        << requests[0];
    EXPECT_NE(requests[0].find("\r\nContent-Length: 0\r\n"), std::string::npos) << requests[0];
}

// The first line of `text`, with its line end.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

// The lines of `text` after the first.
std::string afterFirstLine(const std::string& text) {
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(end + 1);
}

// An empty page is a reply with nothing found (1); no reply at all is a failed
// request (2), though both give an empty body. A failure says why on its
// first line, and then gives libcurl's words on a line of their own.
TEST(CliRequestTest, FailedRequestIsToldApartFromAnEmptyPage) {
    RawServer emptyPage(replyWith(""));
    RawServer hangsUp([](RawConnection& connection) { connection.readRequest(); });
    const std::string refused = "http://127.0.0.1:" + std::to_string(lumvar::test::refusedPort());
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"search, empty page",
         {"search", "x", "--base", emptyPage.url("/s?k=")},
         1,
         "lumvar-cli: nothing found\n"},
        {"links, empty page",
         {"links", emptyPage.url("/movie/1")},
         1,
         "lumvar-cli: no download links found\n"},
        {"search, refused",
         {"search", "x", "--base", refused + "/s?k="},
         2,
         "lumvar-cli: no reply from " + refused + "/s?k= for \"x\": connection refused\n"},
        {"links, refused",
         {"links", "/movie/1", "--base", refused + "/s?k="},
         2,
         "lumvar-cli: no reply from " + refused + "/movie/1: connection refused\n"},
        {"search, closed without a reply",
         {"search", "x", "--base", hangsUp.url("/s?k=")},
         2,
         "lumvar-cli: no reply from " + hangsUp.url("/s?k=") +
             " for \"x\": connection closed without a reply\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = runCli(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(firstLine(run.err), c.err);
        if (c.status == 2) {
            EXPECT_EQ(afterFirstLine(run.err).rfind("lumvar-cli:   libcurl: ", 0), 0u) << run.err;
        }
    }
}

// A failure names what was tried and why: a refused port, a host without an
// address (a label over 63 bytes: no name server is asked) and a server that
// never answers read differently, the keyword as typed, not percent-escaped.
TEST(CliRequestTest, FailuresSayWhyWithTheKeywordAsText) {
    RawServer silent([](RawConnection& connection) {
        connection.readRequest();
        connection.stall();
    });
    const std::string refused = "http://127.0.0.1:" + std::to_string(lumvar::test::refusedPort());
    const std::string nowhere = "http://" + std::string(70, 'n') + ".test";
    const std::string keyword = "\xE7\x8C\xAB x";  // 猫 x
    struct Case {
        const char* name;
        std::string base;
        std::vector<std::string> extra;
        std::string first;
        std::string_view libcurlSays;
        std::string_view reason;
    };
    const Case cases[] = {
        {"refused", refused + "/s?k=", {}, "no reply from " + refused + "/s?k=", "127.0.0.1", "refused"},
        {"host not found",
         nowhere + "/s?k=",
         {},
         "no reply from " + nowhere + "/s?k=",
         "resolve",
         "host not found"},
        {"timed out",
         silent.url("/s?k="),
         {"--page-timeout", "1"},
         "timed out waiting for " + silent.url("/s?k="),
         "timed out",
         "timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"search", keyword, "--base", c.base};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Outcome run = runCli(args);
        EXPECT_EQ(run.status, 2);
        const std::string first = firstLine(run.err);
        EXPECT_EQ(first.rfind("lumvar-cli: " + c.first + " for \"" + keyword + "\"", 0), 0u) << run.err;
        EXPECT_EQ(first.find('%'), std::string::npos) << run.err;
        EXPECT_NE(afterFirstLine(run.err).find(c.libcurlSays), std::string::npos) << run.err;

        args.push_back("--json");
        const Outcome json = runCli(args);
        EXPECT_NE(json.out.find("\"reason\": \"" + std::string(c.reason) + "\""), std::string::npos)
            << json.out;
        EXPECT_EQ(json.out.rfind("{\"detail\": \"", 0), 0u) << json.out;
    }
}

// A page cut at the size limit still lists what arrived (here nothing: the
// cut falls inside the only result region or download block), but says so on
// stderr instead of "nothing found" and exits 3, for a search (TSV and JSON)
// and for links.
TEST(CliRequestTest, APageCutAtTheSizeLimitIsReported) {
    std::string search = "<html><body>";
    lumvar::site::markup::writeListHead(search, "N", "T", "R");
    for (int i = 1; i <= 400; ++i) {
        lumvar::site::markup::writeEntry(
            search, {"/d/" + std::to_string(i), "film " + std::to_string(i), "t", "r", "2016"});
    }
    lumvar::site::markup::writeRegionEnd(search);
    search += "</body></html>";
    std::vector<std::pair<std::string, std::string>> links;
    for (int i = 1; i <= 400; ++i)
        links.push_back({"http://x/" + std::to_string(i), "part " + std::to_string(i)});
    RawServer searchServer(replyWith(search));
    RawServer detailServer(replyWith(detailPage(links)));
    ASSERT_GT(search.size(), 8192u);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string address;
    };
    const Case cases[] = {
        {"search",
         {"search", "x", "--base", searchServer.url("/s?k=")},
         searchServer.url("/s?k=") + " for \"x\""},
        {"search, json",
         {"search", "x", "--json", "--base", searchServer.url("/s?k=")},
         searchServer.url("/s?k=") + " for \"x\""},
        {"links", {"links", detailServer.url("/d")}, detailServer.url("/d")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--page-size-limit", "8192"});
        const Outcome run = runCli(args);
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, "lumvar-cli: warning: the page from " + c.address +
                               " is incomplete (body over the size limit); what is listed may lack rows\n");
        EXPECT_LT(run.out.size(), 8192u);
        // Within the limit the same page is whole: no warning, status 0.
        const Outcome whole = runCli(c.args);
        EXPECT_EQ(whole.status, 0) << whole.err;
        EXPECT_EQ(whole.err, "");
        EXPECT_GT(whole.out.size(), run.out.size());
    }
}

// An HTTP error status is a failure as well (2) with the status in the
// message; with --json the error is a document on stdout.
TEST(CliRequestTest, HttpErrorsAndMissingRepliesAreFailuresWithAnErrorDocument) {
    RawServer notFound(replyWith("<html>gone</html>", "404 Not Found"));
    RawServer serverError(replyWith("oops", "500 Internal Server Error"));
    const std::string refused = "http://127.0.0.1:" + std::to_string(lumvar::test::refusedPort());
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string err;
        std::string out;
    };
    const std::string missing = notFound.url("/movie/1");
    const Case cases[] = {
        {"links, 404", {"links", missing}, "lumvar-cli: HTTP error 404 from " + missing + "\n", ""},
        {"search, 500",
         {"search", "x", "--base", serverError.url("/s?k=")},
         "lumvar-cli: HTTP error 500 from " + serverError.url("/s?k=") + " for \"x\"\n",
         ""},
        {"links, 404, json",
         {"links", missing, "--json"},
         "lumvar-cli: HTTP error 404 from " + missing + "\n",
         R"({"error": "HTTP error 404 from )" + missing +
             R"(", "reply": "http error", "status": 404})"
             "\n"},
        // libcurl's words (which hold a time) are checked apart.
        {"search, refused, json",
         {"search", "x", "--json", "--base", refused + "/s?k="},
         "lumvar-cli: no reply from " + refused + "/s?k= for \"x\": connection refused\n",
         R"({"error": "no reply from )" + refused +
             R"(/s?k= for \"x\": connection refused", "reason": "refused", "reply": "no reply", "status": 0})"
             "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = runCli(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(firstLine(run.err), c.err);
        const std::size_t detail = run.out.find(R"("detail": ")");
        if (detail != std::string::npos) {
            const std::size_t error = run.out.find(R"(", "error": )", detail);
            ASSERT_NE(error, std::string::npos) << run.out;
            EXPECT_NE(run.out.find("Failed to connect", detail), std::string::npos) << run.out;
            run.out.erase(detail, error + 3 - detail);
        }
        EXPECT_EQ(run.out, c.out);
    }
}

// A page that names the result column but holds no result region has found
// nothing, in the JSON as in the window.
TEST(CliRequestTest, AColumnWithoutARegionIsNotFound) {
    RawServer server(replyWith("<p>\xB8\xFC\xD0\xC2\xCA\xB1\xBC\xE4</p>"));  // 更新时间
    const Outcome run = runCli({"search", "x", "--json", "--base", server.url("/s?k=")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "{\"found\": false, \"count\": 0, \"rows\": []}\n");
}

// No byte of a page reaches the terminal as a control byte: the TSV shows
// each in a visible, reversible form; JSON escapes them.
TEST(CliOutputTest, ControlBytesFromThePageAreEscaped) {
    RawServer server(replyWith(detailPage({{"http://x/\x1b[2J\x1b]0;owned\x07",
                                            "A\x0b"
                                            "B\x0c"
                                            "C\x1e"
                                            "D\x7f"
                                            "E\\F"}})));
    const Outcome tsv = runCli({"links", server.url("/d")});
    EXPECT_EQ(tsv.status, 0) << tsv.err;
    EXPECT_EQ(tsv.out, "1\tA\\x0bB\\x0cC\\x1eD\\x7fE\\\\F\thttp://x/\\x1b[2J\\x1b]0;owned\\x07\n");
    const Outcome json = runCli({"links", server.url("/d"), "--json"});
    EXPECT_EQ(json.out, R"({"count": 1, "blocks": [[{"number": 1, "title": "A\u000bB\fC\u001eD\u007fE\\F", )"
                        R"("link": "http://x/\u001b[2J\u001b]0;owned\u0007", "target": null}]]})"
                        "\n");
}

// The search output goes out in blocks while it is built: a result of many
// blocks, a name longer than a block and a row with every kind of escape come
// out whole and in order, as TSV and as JSON.
TEST(CliSearchOutputTest, LongResultsComeOutWholeAndEscaped) {
    struct Row {
        std::string name, detail;
    };
    std::vector<Row> rows;
    for (int i = 1; i <= 12'000; ++i)
        rows.push_back({"film " + std::to_string(i) + " \xD6\xD0", "/d/" + std::to_string(i)});
    rows.push_back({std::string(300'000, 'n'), "/long"});
    rows.push_back({"a\\b\tc\x1b\x7f\x81\x5C", "/odd"});
    std::string page = "<html><body>";
    lumvar::site::markup::writeListHead(page, "N", "T", "R");
    for (const Row& row : rows)
        lumvar::site::markup::writeEntry(page, {row.detail, row.name, "t", "r", "2016"});
    lumvar::site::markup::writeRegionEnd(page);
    page += "</body></html>";

    // GBK 中 and 乗 (0x81 0x5C) in UTF-8; the name's ASCII bytes escaped.
    const auto utf8 = [](const std::string& gbk, bool json) {
        std::string out;
        for (std::size_t i = 0; i < gbk.size(); ++i) {
            if (gbk.compare(i, 2, "\xD6\xD0") == 0)
                out += "\xE4\xB8\xAD", ++i;
            else if (gbk.compare(i, 2, "\x81\x5C") == 0)
                out += "\xE4\xB9\x97", ++i;
            else if (gbk[i] == '\\')
                out += "\\\\";
            else if (gbk[i] == '\t')
                out += "\\t";
            else if (gbk[i] == '\x1b')
                out += json ? "\\u001b" : "\\x1b";
            else if (gbk[i] == '\x7f')
                out += json ? "\\u007f" : "\\x7f";
            else
                out += gbk[i];
        }
        return out;
    };
    std::string tsv;
    std::string json = "{\"found\": true, \"count\": " + std::to_string(rows.size()) + ", \"rows\": [";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        tsv += number + "\t" + utf8(rows[i].name, false) + "\tt\tr\t2016\t" + rows[i].detail + "\n";
        json += (i == 0 ? "" : ", ") + std::string("{\"number\": ") + number + ", \"name\": \"" +
                utf8(rows[i].name, true) +
                "\", \"type\": \"t\", \"resource\": \"r\", \"time\": \"2016\", \"detail\": \"" +
                rows[i].detail + "\"}";
    }
    json += "]}\n";
    ASSERT_GT(tsv.size(), 2u * 256 * 1024);  // several output blocks

    RawServer server(replyWith(page));
    const Outcome asTsv = runCli({"search", "x", "--base", server.url("/s?k=")});
    EXPECT_EQ(asTsv.status, 0) << asTsv.err;
    EXPECT_TRUE(asTsv.out == tsv) << "TSV of " << asTsv.out.size() << " bytes, expected " << tsv.size();
    const Outcome asJson = runCli({"search", "x", "--json", "--base", server.url("/s?k=")});
    EXPECT_EQ(asJson.status, 0) << asJson.err;
    EXPECT_TRUE(asJson.out == json) << "JSON of " << asJson.out.size() << " bytes, expected " << json.size();
    const Outcome full = runCli({"search", "x", "--base", server.url("/s?k=")}, {}, "/dev/full");
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "lumvar-cli: cannot write the output: No space left on device\n");
}

// Output that cannot be written is a failure (2) with a message, whether it
// fits the stream's buffer or not.
TEST(CliOutputTest, AFullDiskIsAFailure) {
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 300; ++i)
        many.emplace_back("http://x/" + std::to_string(i), "title " + std::to_string(i));
    RawServer small(replyWith(detailPage({{"http://x/1", "one"}})));
    RawServer large(replyWith(detailPage(many)));
    for (RawServer* server : {&small, &large}) {
        SCOPED_TRACE(server == &small ? "under 4 KiB" : "over 4 KiB");
        const Outcome run = runCli({"links", server->url("/d")}, {}, "/dev/full");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "lumvar-cli: cannot write the output: No space left on device\n");
    }
    EXPECT_GT(runCli({"links", large.url("/d")}).out.size(), 4096u);
}

// 青石巷的猫 (id 21) has three download blocks of one link each: thunder,
// magnet and ftp.
constexpr std::string_view kCatFile = "青石巷的猫.BD1080P中英双字.mp4";
constexpr std::string_view kCatFtp =
    "ftp://demo:demo@ftp.lumvar-demo-files-live-nowhere-a-label-this-long-is-never-looked-up.invalid:21/"
    "青石巷的猫.BD1080P中英双字.mp4";

TEST_F(CliTest, LinksPutAnEmptyLineBetweenBlocksAndNumberAsTheWindow) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"site-relative address with --base", {"links", "/movie/21", "--base", m_site.searchBaseUrl()}},
        {"full address", {"links", m_site.detailUrl(21)}},
    };
    const std::string file(kCatFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = runCli(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_EQ(lines.size(), 5u) << run.out;
        EXPECT_EQ(lines[0].rfind("1\t" + file + "\tthunder://", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], "");
        EXPECT_EQ(lines[2].rfind("3\t" + file + "\tmagnet:?xt=urn:btih:", 0), 0u) << lines[2];
        EXPECT_TRUE(lines[2].ends_with("&dn=qingshixiangdemao")) << lines[2];
        EXPECT_EQ(lines[3], "");
        EXPECT_EQ(lines[4], "5\t" + file + "\t" + std::string(kCatFtp));
    }
}

TEST_F(CliTest, LinksOnlyPrintsTheBareLinks) {
    const Outcome run = runCli({"links", "--links-only", m_site.detailUrl(21)});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0].rfind("thunder://", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("magnet:?xt=urn:btih:", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], kCatFtp);
}

// A detail page written byte by byte: two links, a block without links, and a
// link whose title holds a quote, a tab, a control byte and a byte that is not
// GBK, and whose address holds backslashes.
constexpr std::string_view kOddDetailPage =
    "<html><body>\n"
    "<ul class=\"downurl\">\n"
    "<li><a href=\"link-a1\" title=\"A1\" target=\"_blank\">A1</a></li>\n"
    "<li><a href=\"link-a2\" title=\"A2 \xD6\xD0\" target=\"_blank\">A2</a></li>\n"
    "</ul><script>echoDown(\"a\",1);</script>\n"
    "<ul class=\"downurl\"><li>none yet</li>\n"
    "</ul><script>echoDown(\"b\",2);</script>\n"
    "<ul class=\"downurl\">\n"
    "<li><a href=\"C:\\dir\\f\" title=\"say \"hi\"\tnow\x01\xFF!\" target=\"_blank\">x</a></li>\n"
    "</ul><script>echoDown(\"c\",3);</script>\n"
    "</body></html>\n";

TEST(CliOddPageTest, LinksShowEveryByteAsUtf8Escaped) {
    RawServer server(replyWith(std::string(kOddDetailPage)));
    struct Case {
        const char* name;
        const char* option;
        const char* out;
    };
    const Case cases[] = {
        {"tab-separated", nullptr,
         "1\tA1\tlink-a1\n"
         "2\tA2 中\tlink-a2\n"
         "\n"
         "\n"
         "5\tsay \"hi\"\\tnow\\x01\xEF\xBF\xBD!\tC:\\\\dir\\\\f\n"},
        {"json", "--json",
         R"({"count": 3, "blocks": [[{"number": 1, "title": "A1", "link": "link-a1", "target": null}, )"
         R"({"number": 2, "title": "A2 中", "link": "link-a2", "target": null}], [], )"
         R"([{"number": 5, "title": "say \"hi\"\tnow\u0001)"
         "\xEF\xBF\xBD"
         R"(!", "link": "C:\\dir\\f", "target": null}]]})"
         "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"links", server.url("/detail")};
        if (c.option != nullptr) args.emplace_back(c.option);
        const Outcome run = runCli(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST(CliUsageTest, BadCommandLinesExitWithTwoAndOneLine) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* reason;
    };
    const Case cases[] = {
        {"nothing", {}, "missing command"},
        {"unknown command", {"find", "x"}, "unknown command find"},
        {"search without keyword", {"search"}, "search needs a keyword"},
        {"links without address", {"links", "--json"}, "links needs an address"},
        {"empty keyword", {"search", ""}, "the keyword is empty"},
        {"unquoted second word", {"search", "a", "b"}, "unexpected argument b"},
        {"unknown option", {"search", "a", "--bogus"}, "unknown option --bogus"},
        {"base without value", {"search", "a", "--base"}, "--base needs a value"},
        {"flag with a value", {"search", "a", "--json=yes"}, "--json takes no value"},
        {"links-only on a search", {"search", "a", "--links-only"}, "--links-only goes with links"},
        {"json with links-only", {"links", "/m/1", "--json", "--links-only"}, "exclude each other"},
        {"real without links-only", {"links", "/m/1", "--real"}, "--real goes with --links-only"},
        {"json on a send", {"send", "/m/1", "--json"}, "--json does not go with send"},
        {"send without address", {"send"}, "send needs an address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = runCli(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("lumvar-cli: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
        EXPECT_TRUE(run.err.ends_with("\n"));
    }
}

TEST(CliUsageTest, HelpAndVersion) {
    const Outcome help = runCli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word :
         {"search KEYWORD", "links ADDRESS", "send ADDRESS", "--base", "--json", "--links-only", "--real",
          "--pick", "--handoff", "--aria2-rpc", "--aria2-secret-file", "--handoff-command", "--version"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    // Help wins over an otherwise bad command line.
    EXPECT_EQ(runCli({"search", "--help"}).status, 0);

    const Outcome version = runCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "lumvar-cli 1.0 (20160610)\n");
}

// Without --base, the search address comes from the maker's settings file, as at
// the window's start. That needs the demo site on the build's maker port.
TEST(CliSettingsTest, WithoutBaseTheSettingsFileGivesTheSearchAddress) {
    constexpr std::string_view kLoopback = "127.0.0.1:";
    const std::string_view host = lumvar::build::kMakerHost;
    int port = 0;
    if (!host.starts_with(kLoopback) ||
        std::from_chars(host.data() + kLoopback.size(), host.data() + host.size(), port).ec != std::errc{}) {
        GTEST_SKIP() << "the maker's server is not on loopback: " << host;
    }
    std::unique_ptr<DemoSite> site;
    try {
        site = std::make_unique<DemoSite>(lumvar::demo::DemoSiteOptions{}, port, 0);
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << "port " << port << " is taken: " << e.what();
    }
    const Outcome search = runCli({"search", "星河"});
    EXPECT_EQ(search.status, 0) << search.err;
    EXPECT_EQ(search.out, kStarwatchRows);

    const Outcome links = runCli({"links", "/movie/21", "--links-only"});
    EXPECT_EQ(links.status, 0) << links.err;
    EXPECT_EQ(linesOf(links.out).size(), 3u) << links.out;
}

// The settings options stand before or after the command, and each source
// (option, environment, settings file) can point the search at another site.
// The maker answers with an empty settings file, so the search goes to the
// site host's built-in search address.
TEST_F(CliTest, SettingsFromEverySourceRedirectTheSearch) {
    RawServer emptyMaker(replyWith(""));
    const std::string maker = "127.0.0.1:" + std::to_string(emptyMaker.port());
    const std::string site = "127.0.0.1:" + std::to_string(m_site.makerPort());
    const lumvar::testing::TempFile config("# test\n[lumvar]\nmaker-host = " + maker +
                                           "\nsite-host = " + site + "\n");
    const std::string configPath = config.path();

    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        std::string err;
    };
    const Case cases[] = {
        {"options before the command",
         {"--maker-host", maker, "--site-host", site, "search", "星河"},
         {},
         ""},
        {"options after the command",
         {"search", "星河", "--maker-host=" + maker, "--site-host=" + site},
         {},
         ""},
        {"environment", {"search", "星河"}, {"LUMVAR_MAKER_HOST=" + maker, "LUMVAR_SITE_HOST=" + site}, ""},
        {"settings file", {"search", "--config", configPath, "星河"}, {}, ""},
        {"option over environment over file",
         {"search", "星河", "--config", configPath, "--site-host", site},
         {"LUMVAR_SITE_HOST=127.0.0.1:1"},
         ""},
        {"a bad environment value leaves the file's value",
         {"search", "星河", "--config", configPath},
         {"LUMVAR_SITE_HOST=" + site + "/path"},
         "lumvar-cli: LUMVAR_SITE_HOST: site-host: a host holds no path \"" + site + "/path\"; ignored\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = runCli(c.args, c.environment);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, kStarwatchRows);
        EXPECT_EQ(run.err, c.err);
    }
}

// A bad value typed on the command line is a usage error before any request
// or hand-off: no lower source's value is used in its place.
TEST(CliUsageTest, ABadOptionValueStopsTheRunBeforeAnythingIsSent) {
    RawServer site(replyWith(detailPage({{"http://127.0.0.1/a.mp4", "a"}})));
    RawServer rpc(replyWith(R"({"jsonrpc":"2.0","id":"1","result":"2089b05ecca3d829"})"));
    const lumvar::testing::TempFile secretFile("from-file\n");
    const lumvar::testing::TempFile emptySecret("\n");
    const std::string page = site.url("/movie/1");
    const std::vector<std::string> toAria2 = {"send",  page,          "--handoff",
                                              "aria2", "--aria2-rpc", rpc.url("/jsonrpc")};
    auto with = [](std::vector<std::string> args, std::initializer_list<std::string> more) {
        args.insert(args.end(), more);
        return args;
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string err;  // after "lumvar-cli: ", before " (see lumvar-cli --help)"
    };
    const Case cases[] = {
        {"page timeout not a number",
         {"links", page, "--page-timeout", "abc"},
         "--page-timeout: not a whole number of seconds from 1 to 86400 \"abc\""},
        {"file timeout out of range",
         {"search", "x", "--base", site.url("/s?k="), "--file-timeout=0"},
         "--file-timeout: not a whole number of seconds from 1 to 86400 \"0\""},
        {"host with a path",
         {"search", "x", "--site-host", "films.example/x"},
         "--site-host: a host holds no path \"films.example/x\""},
        {"port out of range",
         {"search", "x", "--maker-host=films.example:0"},
         "--maker-host: port out of range (1-65535) \"films.example:0\""},
        {"proxy scheme", {"links", page, "--proxy", "gopher://p:1"}, "--proxy: "},
        {"hand-off mode",
         {"send", page, "--handoff", "carrier-pigeon"},
         "--handoff: not system, aria2, command, transmission or qbittorrent \"carrier-pigeon\""},
        {"hand-off command without %u",
         {"send", page, "--handoff", "command", "--handoff-command", "dl"},
         "--handoff-command: no %u word (where the link goes) \"dl\""},
        {"rpc address", with(toAria2, {"--aria2-rpc", "ftp://127.0.0.1/x"}), "--aria2-rpc: "},
        {"the secret as an option", with(toAria2, {"--aria2-secret=x"}),
         "--aria2-secret is not taken from the command line (other users see it in the process list); "
         "use --aria2-secret-file FILE or LUMVAR_ARIA2_SECRET"},
        {"a missing secret file", with(toAria2, {"--aria2-secret-file", "/nonexistent/secret"}),
         "--aria2-secret-file: /nonexistent/secret does not exist"},
        {"an empty secret", with(toAria2, {"--aria2-secret-file", emptySecret.path()}),
         "--aria2-secret-file: " + emptySecret.path() + ": aria2-secret: the secret is empty"},
        {"a missing settings file",
         {"links", page, "--config", "/nonexistent/lumvar.conf"},
         "--config: /nonexistent/lumvar.conf does not exist"},
        {"a bad value after a good one",
         with(toAria2, {"--aria2-secret-file", secretFile.path(), "--page-timeout=9x"}),
         "--page-timeout: not a whole number of seconds from 1 to 86400 \"9x\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = runCli(c.args, {"LUMVAR_ARIA2_SECRET=from-env"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("lumvar-cli: " + c.err)) << run.err;
        EXPECT_TRUE(run.err.ends_with(" (see lumvar-cli --help)\n")) << run.err;
        EXPECT_EQ(run.err.find("from-"), std::string::npos) << run.err;
    }
    EXPECT_EQ(site.connectionCount(), 0);
    EXPECT_EQ(rpc.connectionCount(), 0);

    // The same values in the settings file are warnings naming file and line,
    // and the run goes on with the values below them.
    const lumvar::testing::TempFile config("page-timeout = abc\nhandoff = carrier-pigeon\n");
    const Outcome fromFile = runCli({"links", page, "--config", config.path()});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.err,
              "lumvar-cli: " + config.path() +
                  ":1: page-timeout: not a whole number of seconds from 1 to 86400 \"abc\"; line ignored\n"
                  "lumvar-cli: " +
                  config.path() +
                  ":2: handoff: not system, aria2, command, transmission or qbittorrent \"carrier-pigeon\"; "
                  "line ignored\n");
}

TEST(CliUsageTest, SettingsOptionsNeedAValue) {
    const Outcome missing = runCli({"search", "x", "--maker-host"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "lumvar-cli: --maker-host needs a value (see lumvar-cli --help)\n");

    RawServer emptyPage(replyWith(""));
    // The secret and a proxy password are refused before anything is sent;
    // the message says where they go instead and quotes neither.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--aria2-secret", "hunter2"}, "--aria2-secret is not taken from the command line"},
        {{"--aria2-secret=hunter2"}, "use --aria2-secret-file FILE or LUMVAR_ARIA2_SECRET"},
        {{"--proxy", "http://me:hunter2@127.0.0.1:1"},
         "--proxy with a password is not taken from the command line"},
        {{"--proxy=socks5h://me:hun/ter2@127.0.0.1:1"}, "put it in LUMVAR_PROXY or the settings file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"search", "x", "--base", emptyPage.url("/s?k=")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome secret = runCli(args);
        EXPECT_EQ(secret.status, 2);
        EXPECT_EQ(secret.out, "");
        EXPECT_EQ(secret.err.find("hunter2"), std::string::npos) << secret.err;
        EXPECT_EQ(secret.err.find("hun/ter2"), std::string::npos) << secret.err;
        EXPECT_NE(secret.err.find(c.message), std::string::npos) << secret.err;
    }
    EXPECT_TRUE(emptyPage.requests().empty());

    const Outcome help = runCli({"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--site-host HOST[:PORT]"), std::string::npos) << help.out;
}

}  // namespace
