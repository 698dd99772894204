// The result list's model over a scraped page: rows and cells cut from the
// page's entries, a long cell shown short but kept whole, the page replaced
// whole.
#include "gui/result_table_model.h"

#include <gtest/gtest.h>

#include "gui/report_view.h"
#include "gui/qt_text.h"
#include "tests/core/site/search_page_fixtures.h"

namespace lumvar::gui {
namespace {

std::shared_ptr<const site::SearchPage> pageOf(const std::vector<testing::Entry>& entries) {
    return std::make_shared<const site::SearchPage>(site::scrapeSearchPage(testing::resultsPage(entries)));
}

TEST(ResultTableModel, RowsAreTheEntriesOfTheListedPage) {
    ResultTableModel model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.cellText(0, 1), "");
    const std::string longName(5'000'000, 'N');
    const auto page = pageOf(
        {{"\xB7\xE7\xC9\xF9", "K", "R", "2016-06-01", "/x/y"}, {longName, "K2", "", "T2", "/m/" + longName}});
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

// Sorting and filtering, case by case: each row's expected shown order is
// the page numbers of the entries, worked out by hand.
TEST(ResultTableModel, SortsAndFiltersTheShownRows) {
    // 风声 (B7E7) sorts after 电影 (B5E7) by GBK bytes, that is by pinyin.
    const std::string fengsheng = "\xB7\xE7\xC9\xF9";
    const std::string dianying = "\xB5\xE7\xD3\xB0";
    // 癆 (B0 41): its second byte is 'A', which a filter "a" must not find.
    const std::string trailA = "\xB0\x41";
    const auto page = pageOf({{fengsheng, "Tv", "HD", "2016-06-03", "/1"},
                              {"beta", "Film", "720p", "2016-06-01", "/2"},
                              {"Alpha", "Tv", "hd 1080p", "2016-06-02", "/3"},
                              {dianying, "Film", trailA, "2016-06-04", "/4"}});
    struct Case {
        const char* name;
        int column;
        Qt::SortOrder order;
        std::string filter;
        std::vector<std::string> numbers;
    };
    const Case cases[] = {
        {"site order", 0, Qt::AscendingOrder, "", {"1", "2", "3", "4"}},
        {"site order reversed", 0, Qt::DescendingOrder, "", {"4", "3", "2", "1"}},
        {"name: ASCII before GBK, case counts", 1, Qt::AscendingOrder, "", {"3", "2", "4", "1"}},
        {"name reversed", 1, Qt::DescendingOrder, "", {"1", "4", "2", "3"}},
        {"type: ties keep the site order", 2, Qt::AscendingOrder, "", {"2", "4", "1", "3"}},
        {"update time", 4, Qt::AscendingOrder, "", {"2", "3", "1", "4"}},
        {"filter on resource, any letter case", 0, Qt::AscendingOrder, "HD", {"1", "3"}},
        {"filter on type", 0, Qt::AscendingOrder, "film", {"2", "4"}},
        {"filter on a GBK name", 0, Qt::AscendingOrder, "\xC9\xF9", {"1"}},
        {"filter never matches inside a character", 0, Qt::AscendingOrder, "a", {"2", "3"}},
        {"filter and sort together", 1, Qt::DescendingOrder, "t", {"1", "2", "3"}},
        {"filter on the update time finds nothing", 0, Qt::AscendingOrder, "2016", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultTableModel model;
        model.sort(c.column, c.order);
        model.setFilter(c.filter);
        (void)model.setPage(page);
        std::vector<std::string> numbers;
        for (int r = 0; r < model.rowCount(); ++r) numbers.push_back(model.cellText(r, 0));
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(model.listedCount(), 4);
        EXPECT_EQ(model.filtered(), !c.filter.empty());
        // The row's detail address is the entry's, whatever its place.
        for (int r = 0; r < model.rowCount(); ++r) {
            EXPECT_EQ(model.detailAddress(r), "/" + numbers[static_cast<std::size_t>(r)]);
        }
    }
}

// A later page is listed in the sort and filter in force; a selection
// follows its entry when the order changes.
TEST(ResultTableModel, SortAndFilterOutliveThePageAndKeepTheSelection) {
    ResultTableModel model;
    model.setFilter("keep");
    model.sort(1, Qt::DescendingOrder);
    (void)model.setPage(
        pageOf({{"keep a", "", "", "", "/a"}, {"drop", "", "", "", "/b"}, {"keep b", "", "", "", "/c"}}));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.cellText(0, 1), "keep b");
    QPersistentModelIndex held(model.index(1, 1));
    ASSERT_EQ(model.cellText(held.row(), 1), "keep a");
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(held.row(), 0);
    model.setFilter("b");
    EXPECT_FALSE(held.isValid());
    model.setFilter({});
    EXPECT_EQ(model.rowCount(), 3);
}

}  // namespace
}  // namespace lumvar::gui
