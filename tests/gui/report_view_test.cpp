// What a long cell shows (the models' tests check that they show it).
#include "gui/report_view.h"

#include <gtest/gtest.h>

namespace lumvar::gui {
namespace {

TEST(ListCells, ALongCellShowsWholeCharactersUpToTheLimit) {
    const std::string gbkChar = "\xD6\xD0";  // 中
    struct Case {
        const char* name;
        std::string text;
        std::size_t shown;
    } cases[] = {
        {"short", "abc", 3},
        {"exactly the limit", std::string(kShownCellBytes, 'a'), kShownCellBytes},
        {"one byte over", std::string(kShownCellBytes + 1, 'a'), kShownCellBytes},
        {"GBK characters fit evenly",
         [&] {
             // Pairs start at offset 0, so with an even limit the cut falls between two characters
             // and the full limit is shown.
             std::string s;
             while (s.size() < kShownCellBytes + 10) s += gbkChar;
             return s;
         }(),
         kShownCellBytes},
        {"a character would straddle the limit",
         [&] {
             // The single byte moves each pair to an odd offset: the one starting at
             // kShownCellBytes - 1 ends past the limit and must be dropped whole.
             std::string s = "a";
             while (s.size() < kShownCellBytes + 11) s += gbkChar;
             return s;
         }(),
         kShownCellBytes - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view shown = shownCellText(c.text);
        EXPECT_EQ(shown.size(), c.shown);
        // The size alone would not tell which bytes were kept; they must be the text's own
        // beginning.
        EXPECT_EQ(shown, std::string_view(c.text).substr(0, c.shown));
    }
}

}  // namespace
}  // namespace lumvar::gui
