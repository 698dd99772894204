// The result list's model over a scraped page: rows and cells cut from the
// page's entries, a long cell shown short but kept whole, the page replaced
// whole.
#include "gui/result_table_model.h"

#include <gtest/gtest.h>

#include "gui/list_control.h"
#include "gui/qt_text.h"
#include "tests/core/site/search_page_fixtures.h"

namespace lumvar {
namespace {

std::shared_ptr<const SearchPage> pageOf(const std::vector<testing::Entry>& entries) {
    return std::make_shared<const SearchPage>(scrapeSearchPage(testing::resultsPage(entries)));
}

TEST(ResultTableModel, RowsAreTheEntriesOfTheListedPage) {
    ResultTableModel model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.cellText(0, 1), "");
    const std::string longName(5'000'000, 'N');
    const auto page = pageOf({{"\xB7\xE7\xC9\xF9", "K", "R", "2016-06-01", "/x/y"},
                              {longName, "K2", "", "T2", "/m/" + longName}});
    EXPECT_EQ(model.setPage(page), nullptr);
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 5);
    const auto shown = [&](int row, int column) {
        return model.data(model.index(row, column), Qt::DisplayRole).toString();
    };
    EXPECT_EQ(shown(0, 0), QStringLiteral("1"));
    EXPECT_EQ(shown(0, 1), QString::fromUtf8("风声"));
    EXPECT_EQ(shown(1, 0), QStringLiteral("2"));
    EXPECT_EQ(shown(1, 3), QString());
    // A long cell shows its first kShownCellBytes bytes and "…", and keeps
    // its whole text for the detail address and for reading it back.
    EXPECT_EQ(shown(1, 1), QString(kShownCellBytes, QChar(u'N')) + QChar(0x2026));
    EXPECT_TRUE(model.cellText(1, 1) == longName);
    EXPECT_EQ(model.cellText(1, 4), "T2");
    EXPECT_EQ(model.detailAddress(0), "/x/y");
    EXPECT_TRUE(model.detailAddress(1) == "/m/" + longName);
    EXPECT_EQ(model.detailAddress(2), "");
    EXPECT_EQ(model.cellText(-1, 1), "");
    EXPECT_EQ(model.page(), page);

    // Replaced whole; the old page comes back to be released by the caller.
    EXPECT_EQ(model.setPage(nullptr), page);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.detailAddress(0), "");
}

TEST(ResultTableModel, HeadingsAreTheFiveColumnNames) {
    ResultTableModel model;
    const char* headings[] = {"\xD0\xF2\xBA\xC5", "\xC3\xFB\xB3\xC6", "\xC0\xE0\xD0\xCD", "\xD7\xCA\xD4\xB4",
                              "\xB8\xFC\xD0\xC2\xCA\xB1\xBC\xE4"};
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(gbkFromQt(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()),
                  headings[column]);
    }
    EXPECT_FALSE(model.headerData(5, Qt::Horizontal, Qt::DisplayRole).isValid());
}

}  // namespace
}  // namespace lumvar
