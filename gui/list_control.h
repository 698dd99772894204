// A list in report view: column headings, grid lines, whole-row selection
// (one row, or any rows with Ctrl and Shift once allowMultiSelection is
// called), no editing. Cells hold GBK texts; rows are numbered from 0 and
// -1 means no row.
//
// A cell shows at most its first kShownCellBytes bytes (whole characters)
// followed by "…": laying out megabytes of one cell would hold the GUI thread
// for seconds. The cell keeps its whole text for cellText (copying, the
// detail address).
//
// GUI thread only; workers reach it through window_ops.h.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lumvar {

inline constexpr std::size_t kShownCellBytes = 1024;

// One row's cells, left to right.
using ListRow = std::vector<std::string>;

// A cell given either as its own text, moved into the list, or as a view into
// bytes an owner keeps alive (see appendViewRows), which the list keeps
// instead of a copy.
using ListCell = std::variant<std::string, std::string_view>;
using ListViewRow = std::vector<ListCell>;

// What a list held, handed over whole by takeRows so that a long list can be
// released off the GUI thread.
struct ListContents {
    std::deque<std::string_view> cells;
    std::deque<std::string> texts;
    std::vector<std::shared_ptr<const void>> owners;
};

// The part of a GBK text a cell shows: all of it up to kShownCellBytes bytes,
// else the longest run of whole characters within that many bytes.
[[nodiscard]] std::string_view shownCellText(std::string_view text);

// A cell's tooltip (GBK) from its row, column and text; empty: none.
using CellToolTip = std::function<std::string(int row, int column, std::string_view text)>;

struct ListColumn {
    std::string_view heading;  // GBK
    int width = 0;
};

class GbkTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GbkTableModel(std::vector<ListColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int appendRow();
    // Appends every row (each padded or cut to the column count) in one step;
    // the first new row's index.
    int appendRows(std::vector<ListRow> rows);
    // The same for rows whose view cells point into bytes `owner` keeps
    // alive; the list keeps `owner` until its rows are taken or cleared.
    int appendViewRows(std::shared_ptr<const void> owner, std::vector<ListViewRow> rows);
    // Keeps the new text until the rows are cleared (the old one as well).
    void setCell(int row, int column, std::string_view text);
    [[nodiscard]] std::string_view cell(int row, int column) const;
    // Asked on hover only; shown cut like a cell (see shownCellText).
    void setCellToolTip(CellToolTip toolTip);
    void clearRows();
    [[nodiscard]] ListContents takeRows();

private:
    [[nodiscard]] std::size_t columns() const { return m_headings.size(); }
    void beginAppend(std::size_t count);
    std::string_view keep(std::string&& text);

    std::vector<QString> m_headings;
    // Row-major, columns() cells a row; views into m_texts or into the bytes
    // of m_owners. Deques: growing moves no element, so no view goes stale
    // and no list-sized block is copied on the GUI thread.
    ListContents m_contents;
    CellToolTip m_toolTip;
};

// The report view's look and behaviour every list shares: whole-row
// selection of the given mode, grid lines, no editing, no sorting, no row
// numbers, fixed row heights. Column widths are the caller's.
void setUpReportView(QTableView& view, QAbstractItemView::SelectionMode selection);

class ListControl final : public QTableView {
    Q_OBJECT
public:
    explicit ListControl(std::vector<ListColumn> columns, QWidget* parent = nullptr);

    [[nodiscard]] int rowCount() const;
    int appendRow();
    int appendRows(std::vector<ListRow> rows);
    int appendViewRows(std::shared_ptr<const void> owner, std::vector<ListViewRow> rows);
    void setCellText(int row, int column, std::string_view text);
    // The empty text for a row or column outside the list (row -1 included).
    [[nodiscard]] std::string cellText(int row, int column) const;
    // The same text as a view into the list, valid until the list changes.
    [[nodiscard]] std::string_view cellView(int row, int column) const;
    void clearRows();
    // Empties the list and hands its rows over, so the caller can release
    // them on another thread.
    [[nodiscard]] ListContents takeRows();
    // The first selected row, -1 when none is.
    [[nodiscard]] int selectedRow() const;
    // Every selected row, in list order.
    [[nodiscard]] std::vector<int> selectedRows() const;
    // The row the user acted on last (the current row) when it is selected,
    // else selectedRow().
    [[nodiscard]] int activeRow() const;
    // Selects `row` alone.
    void selectRow(int row);
    void allowMultiSelection();
    void setCellToolTip(CellToolTip toolTip);

Q_SIGNALS:
    // Emitted before the list itself reacts to the press, so the selection
    // is still the one the user saw.
    void rightButtonPressed();
    void rowDoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    GbkTableModel* m_model;
};

}  // namespace lumvar
