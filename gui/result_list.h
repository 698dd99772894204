// The main window's result list: a report view over ResultTableModel, with
// column headings, grid lines, whole-row selection of one row at a time and
// no editing. A click on a heading sorts by its column, a second click the
// other way round; the number column gives back the site's order. Rows are
// the shown rows, numbered from 0 as shown; -1 means no row.
//
// GUI thread only: a search's outcome reaches it through the search actions,
// which set the model's page whole.
#pragma once

#include <QTableView>

#include <memory>
#include <string>

#include "gui/result_table_model.h"

namespace lumvar::gui {

class ResultList final : public QTableView {
    Q_OBJECT
public:
    explicit ResultList(QWidget* parent = nullptr);

    [[nodiscard]] ResultTableModel& results() const { return *m_model; }

    // The shown rows (see ResultTableModel::listedCount for all).
    [[nodiscard]] int rowCount() const;
    // The empty text for a row or column outside the list (row -1 included).
    [[nodiscard]] std::string cellText(int row, int column) const;
    // The selected row, -1 when none is.
    [[nodiscard]] int selectedRow() const;
    // Selects `row` alone; nothing for a row outside the list.
    void selectRow(int row);

Q_SIGNALS:
    void rowDoubleClicked();

private:
    ResultTableModel* m_model;
};

}  // namespace lumvar::gui
