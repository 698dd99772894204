/*
 * Checks how cookie text from a caller and cookies from a reply become one line. mergeCookies does
 * the main work and changes both of its arguments, so its table lists the state of both
 * afterwards. The helpers are checked on their own: cookieName and hasCookieName for comparing
 * names, uniqueItems for dropping repeats, and indexOfText for finding positions.
 */
#include "core/net/cookies.h"

#include <gtest/gtest.h>

namespace lumvar::net {
namespace {

struct MergeRow {
    const char* name;
    std::string_view cookieText;
    std::string_view newCookies;
    std::string_view merged;
    std::string_view newAfterwards;
};

// New entries come first, then the old ones whose name is not among them: "a=1; b=2" with "b=3;
// c=4" gives "b=3; c=4; a=1". The value "deleted" removes the old cookie and is left out of the
// merged text, yet it stays in the new cookies.
TEST(CookieMergeTest, MergesNewCookiesFirstAndStoresBothVariables) {
    constexpr MergeRow kRows[] = {
        {"replaces same name", "a=1; b=2", "b=3; c=4", "b=3; c=4; a=1", "b=3;c=4"},
        {"no old cookies", "", "a=1; b=2", "a=1; b=2", "a=1;b=2"},
        {"no new cookies", "a=1; b=2", "", "a=1; b=2", ""},
        {"deleted removes", "a=1; b=2", "a=deleted", "b=2", "a=deleted"},
        {"first of two old names", "a=1; a=2", "c=3", "c=3; a=1", "c=3"},
        {"equal new entries once", "a=1", "b=2; b=2", "b=2; a=1", "b=2;b=2"},
        {"new entries of one name stay", "a=1", "b=2; b=3", "b=2; b=3; a=1", "b=2;b=3"},
        {"entry without equals", "x", "y=1", "y=1; x", "y=1"},
        {"spaces removed", "a = 1", "b=2", "b=2; a=1", "b=2"},
        {"empty entry kept", "a=1;;b=2", "", "a=1; ; b=2", ""},
        {"both empty", "", "", "", ""},
        {"value loses its spaces", "a=x y", "", "a=xy", ""},
        {"full-width space removed", "a=1\xA1\xA1;b=2", "c=3", "c=3; a=1; b=2", "c=3"},
        {"names are case-sensitive", "A=1", "a=2", "a=2; A=1", "a=2"},
    };
    for (const MergeRow& row : kRows) {
        SCOPED_TRACE(row.name);
        // Copies, because mergeCookies writes to both strings and the row's views are constant.
        std::string cookieText(row.cookieText);
        std::string newCookies(row.newCookies);
        const std::string result = mergeCookies(cookieText, newCookies);
        EXPECT_EQ(result, row.merged);
        EXPECT_EQ(cookieText, row.merged);
        EXPECT_EQ(newCookies, row.newAfterwards);
    }
}

TEST(CookieMergeTest, CookieNameIsTheTrimmedTextBeforeTheFirstEquals) {
    EXPECT_EQ(cookieName("a=1"), "a");
    EXPECT_EQ(cookieName(" sid = x=y"), "sid");
    EXPECT_EQ(cookieName("flag"), "flag");
    EXPECT_EQ(cookieName("=v"), "");
    EXPECT_EQ(cookieName(""), "");
}

TEST(CookieMergeTest, HasCookieNameComparesNamesExactly) {
    const text::TextList list = {"a=1", " b =2", "c"};
    EXPECT_TRUE(hasCookieName(list, "a"));
    EXPECT_TRUE(hasCookieName(list, "b"));
    EXPECT_TRUE(hasCookieName(list, "c"));
    EXPECT_FALSE(hasCookieName(list, "A"));
    EXPECT_FALSE(hasCookieName(list, "a=1"));
    // An empty list has no names at all, not even the empty one that "=v" has.
    EXPECT_FALSE(hasCookieName({}, ""));
}

TEST(CookieMergeTest, UniqueItemsKeepsTheFirstOfEqualItems) {
    EXPECT_EQ(uniqueItems("a; b; a; c; b", "; "), "a; b; c");
    // The items are "a", "", "a" and "". An empty item counts as an item, so "a" and one empty
    // item remain, joined as "a,".
    EXPECT_EQ(uniqueItems("a,,a,", ","), "a,");
    EXPECT_EQ(uniqueItems("", "; "), "");
    EXPECT_EQ(uniqueItems("a=1", "; "), "a=1");
}

TEST(CookieMergeTest, IndexOfTextIsOneBased) {
    const text::TextList list = {"x", "y", "x"};
    EXPECT_EQ(indexOfText(list, "x"), 1);
    EXPECT_EQ(indexOfText(list, "y"), 2);
    EXPECT_EQ(indexOfText(list, "X"), -1);
    EXPECT_EQ(indexOfText({}, ""), -1);
}

}  // namespace
}  // namespace lumvar::net
