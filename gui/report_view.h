// What every list in report view shares: the view's look (whole-row
// selection, grid lines, no editing) and how much of a cell is shown. Cells
// hold GBK texts.
//
// A cell shows at most its first kShownCellBytes bytes (whole characters)
// followed by "…": laying out megabytes of one cell would hold the GUI thread
// for seconds. The models keep the whole text for copying and the detail
// address.
//
// GUI thread only.
#pragma once

#include <QTableView>

#include <cstddef>
#include <string_view>

namespace lumvar::gui {

inline constexpr std::size_t kShownCellBytes = 1024;

// The part of a GBK text a cell shows: all of it up to kShownCellBytes bytes,
// else the longest run of whole characters within that many bytes.
[[nodiscard]] std::string_view shownCellText(std::string_view text);

// The report view's look and behaviour every list shares: whole-row
// selection of the given mode, grid lines, no editing, no sorting, no row
// numbers, fixed row heights. Column widths are the caller's.
void setUpReportView(QTableView& view, QAbstractItemView::SelectionMode selection);

}  // namespace lumvar::gui
