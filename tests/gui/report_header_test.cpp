// The lists' headings with every row of a long list selected.
#include "gui/report_header.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <gtest/gtest.h>

#include "gui/report_view.h"

namespace lumvar::gui {
namespace {

// Rows without texts that count how often a view asks for their flags.
class CountingModel final : public QAbstractTableModel {
public:
    explicit CountingModel(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        ++flagsAsked;
        return QAbstractTableModel::flags(index);
    }
    mutable long flagsAsked = 0;

private:
    int m_rows;
};

TEST(ReportHeader, PaintingTheHeadingsOfAWhollySelectedListAsksNoRow) {
    constexpr int kRows = 200'000;
    CountingModel model(kRows);
    QTableView view;
    view.setModel(&model);
    setUpReportView(view, QAbstractItemView::ExtendedSelection);
    view.resize(400, 300);
    view.show();
    view.selectAll();
    ASSERT_EQ(view.selectionModel()->selectedRows().size(), kRows);

    model.flagsAsked = 0;
    (void)view.horizontalHeader()->grab();
    // The headings only; a paint of the rows asks for the visible ones.
    EXPECT_EQ(model.flagsAsked, 0);
    (void)view.grab();
    EXPECT_LT(model.flagsAsked, 1000);

    // The view's own selection is untouched by the header's.
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), kRows);
    EXPECT_FALSE(view.horizontalHeader()->selectionModel()->hasSelection());
}

TEST(ReportHeader, FollowsANewModel) {
    CountingModel first(3);
    CountingModel second(5);
    QTableView view;
    view.setModel(&first);
    setUpReportView(view, QAbstractItemView::SingleSelection);
    view.setModel(&second);
    EXPECT_EQ(view.horizontalHeader()->selectionModel()->model(), &second);
    EXPECT_EQ(view.horizontalHeader()->count(), 3);
}

}  // namespace
}  // namespace lumvar::gui
