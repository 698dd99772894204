/*
 * Shows results in a single-selection table that leaves sorting to its model, so row numbers
 * passed in and out are model rows in their current order.
 */
#include "gui/result_list.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include "gui/report_view.h"

namespace lumvar::gui {

namespace {
constexpr int kColumnWidths[ResultTableModel::kColumns] = {50, 200, 200, 200, 212};
}  // namespace

ResultList::ResultList(QWidget* parent) : QTableView(parent), m_model(new ResultTableModel(this)) {
    setModel(m_model);
    setUpReportView(*this, QAbstractItemView::SingleSelection);
    // The header holds the widths, so they are set only after setUpReportView has replaced it.
    for (int column = 0; column < ResultTableModel::kColumns; ++column) {
        setColumnWidth(column, kColumnWidths[column]);
    }
    // Sorted in the model, so the shown row is the model's row; the site's
    // order first.
    horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the header's indicator, so the indicator has to be set
    // before this.
    setSortingEnabled(true);
    connect(this, &QAbstractItemView::doubleClicked, this, &ResultList::rowDoubleClicked);
}

int ResultList::rowCount() const { return m_model->rowCount(); }

std::string ResultList::cellText(int row, int column) const { return m_model->cellText(row, column); }

int ResultList::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void ResultList::selectRow(int row) {
    // A row out of range leaves the current selection as it was.
    if (row < 0 || row >= rowCount()) return;
    selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace lumvar::gui
