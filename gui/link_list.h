// The link window's list: a report view over a LinkTableModel, with column
// headings, grid lines, whole-row selection of one row or, with Ctrl and
// Shift, of any rows; no editing, no sorting.
//
// A right press acts on the pressed row: a row outside the selection is
// selected alone first, a row inside it keeps the selection; a press on no
// row does nothing at all. GUI thread only.
#pragma once

#include <QTableView>

#include <memory>
#include <string>
#include <vector>

#include "gui/link_table_model.h"

namespace lumvar::gui {

class LinkList final : public QTableView {
    Q_OBJECT
public:
    explicit LinkList(QWidget* parent = nullptr);

    [[nodiscard]] LinkTableModel* linkModel() const { return m_model; }
    [[nodiscard]] int rowCount() const { return m_model->rowCount(); }
    [[nodiscard]] site::LinkRow row(int r) const { return m_model->row(r); }
    // A cell's text as the list numbers and holds it (GBK); empty for a
    // separator and outside the list.
    [[nodiscard]] std::string cellText(int row, int column) const;

    // The first selected row, -1 when none is.
    [[nodiscard]] int selectedRow() const;
    // Every selected row, in list order.
    [[nodiscard]] std::vector<int> selectedRows() const;
    // The selection as ranges of whole rows, in list order, joined where
    // they touch: a selection of every row is one range, however long.
    [[nodiscard]] std::vector<RowRange> selectedRanges() const;
    // The row the user acted on last (the current row) when it is selected,
    // else selectedRow().
    [[nodiscard]] int activeRow() const;
    // Selects `row` alone.
    void selectRow(int row);

Q_SIGNALS:
    // After a right press on a row has made the selection hold it.
    void rightButtonPressed();
    void rowDoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    LinkTableModel* m_model;
};

}  // namespace lumvar::gui
