// lumvar-cli's output against pages and files written to harm the user: no
// control byte reaches the terminal, a failed write is a failure, and a
// message never echoes outside text of any size.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/programs/lumvar-cli/cli_test_support.h"
#include "tests/core/site/search_page_fixtures.h"

namespace {

using lumvar::test::RawServer;
using lumvar::testing::replyWith;
using lumvar::testing::runCli;
using Outcome = lumvar::testing::ChildOutcome;

bool holdsControlByteBesidesTabAndLineFeed(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7F;
    });
}

// Result titles that would clear the screen, retitle the terminal, ring its
// bell or move the cursor show as visible escapes in every field.
TEST(CliHostileTest, EveryControlByteOfASearchResultIsEscaped) {
    RawServer server(replyWith(lumvar::testing::resultsPage({
        {"\x1b]0;owned\x07name", "\x0b\x0c\x1e\x1f", "\x7f\x08\x1b[2J", "\x01\x1b[1A", "/movie/1\x1b[0m"},
    })));
    const Outcome run = runCli({"search", "x", "--base", server.url("/s?k=")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "1\t\\x1b]0;owned\\x07name\t\\x0b\\x0c\\x1e\\x1f\t\\x7f\\x08\\x1b[2J\t\\x01\\x1b[1A\t"
              "/movie/1\\x1b[0m\n");
    EXPECT_FALSE(holdsControlByteBesidesTabAndLineFeed(run.out));
}

// An address from the command line (100 KB: Linux takes no longer argument)
// or from the maker's settings file (a megabyte) is quoted in a message as a
// short excerpt, escaped, however long it is.
TEST(CliHostileTest, MessagesQuoteOutsideTextAsAShortEscapedExcerpt) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(lumvar::test::refusedPort());
    const std::string address = refused + "/\x1b[2J";
    RawServer maker(replyWith(address + std::string(1'000'000, 'x')));
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"a detail address of 100 KB", {"links", address + std::string(100'000, 'x')}},
        {"a settings file of a megabyte",
         {"search", "x", "--maker-host", "127.0.0.1:" + std::to_string(maker.port())}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = runCli(c.args);
        EXPECT_EQ(run.status, 2);
        // The first line says why; libcurl's words (at most 200 bytes, the
        // address not among them) follow on a line of their own.
        const std::string first = run.err.substr(0, run.err.find('\n') + 1);
        EXPECT_LT(first.size(), 300u) << first.substr(0, 300);
        EXPECT_NE(first.find("xxx..."), std::string::npos) << first.substr(0, 300);
        EXPECT_TRUE(first.ends_with(": connection refused\n") || first.ends_with("xxx...\n"))
            << first.substr(0, 300);
        EXPECT_LT(run.err.size(), first.size() + 250) << run.err.substr(0, 600);
        EXPECT_NE(run.err.find(refused + "/\\x1b[2J"), std::string::npos) << run.err.substr(0, 300);
        EXPECT_FALSE(holdsControlByteBesidesTabAndLineFeed(run.err));
    }
}

}  // namespace
