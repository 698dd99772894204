/*
 * Shows link rows in a table and turns Qt's selection into plain row numbers. selectedRanges is
 * the base: it sorts and joins Qt's ranges, and selectedRows, selectedRow and activeRow build on
 * it. Right presses are handled here rather than by QTableView, so the selection is settled before
 * rightButtonPressed goes out.
 */
#include "gui/link_list.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

#include "core/text/text_ops.h"
#include "gui/report_view.h"

namespace lumvar::gui {

// The model is a child of this view, so Qt deletes it along with the view.
LinkList::LinkList(QWidget* parent) : QTableView(parent), m_model(new LinkTableModel(this)) {
    setModel(m_model);
    setUpReportView(*this, QAbstractItemView::ExtendedSelection);
    setColumnWidth(0, 50);
    setColumnWidth(1, 300);
    setColumnWidth(2, 500);
    connect(this, &QAbstractItemView::doubleClicked, this, &LinkList::rowDoubleClicked);
}

std::string LinkList::cellText(int r, int column) const {
    const site::LinkRow link = row(r);
    // A row number outside the list yields a default LinkRow, whose empty link ends up here too.
    if (link.separator || link.link.empty()) return {};
    switch (column) {
        case 0: return text::numberToText(link.number);
        case 1: return std::string(link.title);
        case 2: return std::string(link.link);
        default: return {};
    }
}

std::vector<RowRange> LinkList::selectedRanges() const {
    std::vector<RowRange> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (range.isValid()) ranges.push_back({range.top(), range.bottom()});
    }
    // The join below compares each range only with the last joined one, which works only when they
    // come in order of first row.
    std::sort(ranges.begin(), ranges.end(),
              [](const RowRange& a, const RowRange& b) { return a.first < b.first; });
    // Ranges of whole rows may overlap or touch (Ctrl-clicks); join them so
    // every row counts once.
    std::vector<RowRange> joined;
    for (const RowRange& range : ranges) {
        // The + 1 joins neighbours as well as overlaps: {2, 4} and {5, 7} become {2, 7}. Taking
        // the larger end matters for a nested range: {0, 9} followed by {3, 5} must stay {0, 9}.
        if (!joined.empty() && range.first <= joined.back().last + 1) {
            joined.back().last = std::max(joined.back().last, range.last);
        } else {
            joined.push_back(range);
        }
    }
    return joined;
}

std::vector<int> LinkList::selectedRows() const {
    std::vector<int> rows;
    for (const RowRange& range : selectedRanges()) {
        for (int r = range.first; r <= range.last; ++r) rows.push_back(r);
    }
    return rows;
}

int LinkList::selectedRow() const {
    const std::vector<RowRange> ranges = selectedRanges();
    return ranges.empty() ? -1 : ranges.front().first;
}

int LinkList::activeRow() const {
    const QModelIndex current = currentIndex();
    // The current row can be unselected, for example after a Ctrl-click that deselects it, so
    // being current is not enough.
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), {})) return current.row();
    return selectedRow();
}

void LinkList::selectRow(int r) {
    if (r < 0 || r >= rowCount()) return;
    // This moves the current index along with the selection, so activeRow gives the same row
    // afterwards.
    selectionModel()->setCurrentIndex(m_model->index(r, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void LinkList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    // The pressed row is the one copied: select it first unless it is part
    // of the selection already (then the selection is copied).
    const QModelIndex pressed = indexAt(event->position().toPoint());
    // A press on no row ends here without a signal, leaving the selection as it was.
    if (!pressed.isValid()) return;
    if (!selectionModel()->isRowSelected(pressed.row(), {})) selectRow(pressed.row());
    Q_EMIT rightButtonPressed();
}

}  // namespace lumvar::gui
