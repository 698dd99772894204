// The list's cells: what a long cell shows, what it keeps, rows added in one
// step.
#include "gui/list_control.h"

#include <QAbstractItemModel>

#include <gtest/gtest.h>

#include "gui/qt_text.h"

namespace lumvar {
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
             std::string s;
             while (s.size() < kShownCellBytes + 10) s += gbkChar;
             return s;
         }(),
         kShownCellBytes},
        {"a character would straddle the limit",
         [&] {
             // The single-byte a puts each two-byte character at an odd offset. With an even
             // limit, one of them would fill bytes limit - 1 and limit, so the cut falls one byte
             // early.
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
        EXPECT_EQ(shown, std::string_view(c.text).substr(0, c.shown));
    }
}

TEST(ListCells, TheViewGetsTheShortFormTheCellKeepsItAll) {
    ListControl list({{"A", 50}, {"B", 50}});
    const std::string huge(5'000'000, 'x');
    // The second row is a cell short and the third has one too many for two columns: the missing
    // cell reads as empty and the extra one is dropped.
    std::vector<ListRow> rows = {{"1", huge}, {"2"}, {"3", "b", "dropped"}};
    EXPECT_EQ(list.appendRows(std::move(rows)), 0);
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.cellText(0, 1), huge);
    const QString shown = list.model()->data(list.model()->index(0, 1), Qt::DisplayRole).toString();
    // The ellipsis comes on top of the limit and marks a cut text; the short cell below is shown
    // without it.
    EXPECT_EQ(shown, QString(kShownCellBytes, QChar(u'x')) + QChar(0x2026));
    EXPECT_EQ(gbkFromQt(list.model()->data(list.model()->index(2, 1), Qt::DisplayRole).toString()), "b");
    EXPECT_EQ(list.cellText(1, 1), "");
    EXPECT_EQ(list.cellText(2, 2), "");
    // appendRows() returns the index of the first row it added; with nothing to add it returns the
    // row count, here 3.
    EXPECT_EQ(list.appendRows({}), 3);
}

}  // namespace
}  // namespace lumvar
