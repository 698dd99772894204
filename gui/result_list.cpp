#include "gui/result_list.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace lumvar {

namespace {
constexpr int kColumnWidths[ResultTableModel::kColumns] = {50, 200, 200, 200, 212};
}  // namespace

ResultList::ResultList(QWidget* parent) : QTableView(parent), m_model(new ResultTableModel(this)) {
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->hide();
    // Fixed row heights: a page of 100,000 rows is laid out without asking
    // any row for its size.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    for (int column = 0; column < ResultTableModel::kColumns; ++column) {
        setColumnWidth(column, kColumnWidths[column]);
    }
    connect(this, &QAbstractItemView::doubleClicked, this, &ResultList::rowDoubleClicked);
}

int ResultList::rowCount() const { return m_model->rowCount(); }

std::string ResultList::cellText(int row, int column) const { return m_model->cellText(row, column); }

int ResultList::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void ResultList::selectRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace lumvar
