/*
 * Checks when two links count as one download and how a page's rows are folded by that.
 * downloadKeyOf turns a link into a key that is equal for equal downloads, downloadKeyHash has to
 * agree with that equality, and forEachFoldedLink reports each repeat together with the first row
 * of its key. foldDuplicateLinks groups the rows into one entry per kept row, and foldedTitles
 * names what was folded into it.
 */
#include "core/handoff/link_fold.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace lumvar::handoff {
namespace {

// thunder:// around http://127.0.0.1/a.mkv
const std::string kThunderA = "thunder://QUFodHRwOi8vMTI3LjAuMC4xL2EubWt2Wlo=";
const std::string kHex = "5BB6A28FE4763F2D40344A8DAA7ABE8ABB705875";
const std::string kBase32 = "LO3KFD7EOY7S2QBUJKG2U6V6RK5XAWDV";  // the same 20 bytes

// The Base32 case that must differ changes one character. The last digit carries the low five bits
// of the hash, so V (21) turned into A (0) makes the last byte 60 instead of 75 in hex. In the
// ed2k cases size and hash count, while name, letter case of the hash and trailing fields do not.
TEST(DownloadKey, OneDownloadWhateverItsSpelling) {
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {"http://127.0.0.1/a.mkv", kThunderA, true},
        {"http://127.0.0.1/a.mkv", " HTTP://127.0.0.1/a.mkv\t", true},
        {"http://Films.Example/a.mkv", "http://films.example/a.mkv", true},
        {"http://films.example/a.mkv", "http://films.example/A.mkv", false},  // paths keep their case
        {"http://films.example/a.mkv", "https://films.example/a.mkv", false},
        {"magnet:?xt=urn:btih:" + kHex + "&dn=a", "magnet:?dn=b&xt=urn:btih:" + kHex, true},
        {"magnet:?xt=urn:btih:" + kHex, "MAGNET:?XT=URN:BTIH:" + kBase32 + "&tr=http://127.0.0.1/", true},
        {"magnet:?xt=urn:btih:" + kHex, "magnet:?xt=urn:btih:" + kBase32.substr(0, 31) + "A", false},
        {"magnet:?dn=a", "magnet:?dn=b", false},  // no hash: the whole text counts
        {"ed2k://|file|a.mkv|100|5BB6A28FE4763F2D40344A8DAA7ABE8A|/",
         "ed2k://|file|other name.mkv|100|5bb6a28fe4763f2d40344a8daa7abe8a|h=X|/", true},
        {"ed2k://|file|a.mkv|100|5BB6A28FE4763F2D40344A8DAA7ABE8A|/",
         "ed2k://|file|a.mkv|101|5BB6A28FE4763F2D40344A8DAA7ABE8A|/", false},
        {"thunder://QUFaWg==", "thunder://QUFaWg==", true},  // undecodable, but the same text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(downloadKeyOf(c.a) == downloadKeyOf(c.b), c.same)
            << downloadKeyOf(c.a) << " " << downloadKeyOf(c.b);
    }
    // Equality alone would not fix the form of the key: the 32 Base32 digits have to come out as
    // 40 lower-case hex digits.
    EXPECT_EQ(downloadKeyOf("magnet:?xt=urn:btih:" + kBase32),
              "magnet:btih:5bb6a28fe4763f2d40344a8daa7abe8abb705875");
}

TEST(FoldDuplicates, FirstRowKeptLaterOnesFoldedSeparatorsNever) {
    const std::string magnet = "magnet:?xt=urn:btih:" + kHex;
    const std::string magnet32 = "magnet:?xt=urn:btih:" + kBase32 + "&dn=b";
    const std::vector<TitledLink> rows = {
        {"A 1080p", "http://127.0.0.1/a.mkv"},  // 0
        {"B", magnet},                          // 1
        {"", ""},                               // 2: separator
        {"A (thunder)", kThunderA},             // 3 -> 0
        {"B again", magnet32},                  // 4 -> 1
        {"", ""},                               // 5: separator
        {"A 1080p", "http://127.0.0.1/a.mkv"},  // 6 -> 0, same title
        {"C", "http://127.0.0.1/c.mkv"},        // 7
    };
    const std::vector<FoldedLink> folded = foldDuplicateLinks(rows);
    // Each entry is a kept row followed by its repeats in row order. The two rows without a link
    // have equal text yet stay as entries 2 and 5, so separators keep their places.
    EXPECT_EQ(folded, (std::vector<FoldedLink>{{0, {3, 6}}, {1, {4}}, {2, {}}, {5, {}}, {7, {}}}));
    // Row 6 is folded into row 0 too, but its title equals the kept one and is left out.
    EXPECT_EQ(foldedTitles(rows, folded[0]), "A (thunder)");
    EXPECT_EQ(foldedTitles(rows, folded[1]), "B again");
    EXPECT_EQ(foldedTitles(rows, folded[4]), "");
    EXPECT_TRUE(foldDuplicateLinks({}).empty());
}

// Every link's hash equal, or two hashes only: folding rests on the keys,
// compared whenever hashes are equal, and gives what the real hash gives.
TEST(FoldDuplicates, HashCollisionsFoldOnlyEqualKeys) {
    const std::vector<std::string> links = {
        "http://127.0.0.1/a.mkv",         kThunderA,
        "http://127.0.0.1/b.mkv",         " ",
        "magnet:?xt=urn:btih:" + kHex,    "http://127.0.0.1/B.mkv",
        "magnet:?xt=urn:btih:" + kBase32, "http://127.0.0.1/b.mkv",
        "http://127.0.0.1/a.mkv",
    };
    // Each pair is the duplicate, then the first. Link 3 is blank and has no pair. Link 5 differs
    // from link 2 in the case of its path, so it stays apart even when both hash to 42.
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {{1, 0}, {6, 4}, {7, 2}, {8, 0}};
    const DownloadKeyHash hashes[] = {
        downloadKeyHash,
        [](std::string_view) -> std::uint64_t { return 42; },
        [](std::string_view link) -> std::uint64_t { return downloadKeyOf(link).size() % 2; },
    };
    for (const DownloadKeyHash hash : hashes) {
        std::vector<std::pair<std::size_t, std::size_t>> folds;
        forEachFoldedLink(
            links.size(), [&](std::size_t i) { return std::string_view(links[i]); },
            [&](std::size_t duplicate, std::size_t first) { folds.emplace_back(duplicate, first); }, hash);
        EXPECT_EQ(folds, expected);
    }
}

TEST(DownloadKey, EqualKeysHashEqual) {
    const std::string pairs[][2] = {
        {"http://127.0.0.1/a.mkv", kThunderA},
        {"HTTP://Films.Example/a.mkv?Q", " http://films.example/a.mkv?Q\t"},
        {"magnet:?xt=urn:btih:" + kHex + "&dn=a", "MAGNET:?XT=URN:BTIH:" + kBase32},
        {"ed2k://|file|a.mkv|100|5BB6A28FE4763F2D40344A8DAA7ABE8A|/",
         "ed2k://|file|b|100|5bb6a28fe4763f2d40344a8daa7abe8a|/"},
        {"no scheme", "no scheme"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair[0] + " | " + pair[1]);
        // ASSERT, because equal hashes are owed only to equal keys; with different keys the next
        // check would mean nothing.
        ASSERT_EQ(downloadKeyOf(pair[0]), downloadKeyOf(pair[1]));
        EXPECT_EQ(downloadKeyHash(pair[0]), downloadKeyHash(pair[1]));
    }
    EXPECT_NE(downloadKeyHash("http://127.0.0.1/a.mkv"), downloadKeyHash("http://127.0.0.1/A.mkv"));
}

}  // namespace
}  // namespace lumvar::handoff
