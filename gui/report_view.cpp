/*
 * Cuts GBK cell text to a prefix that is quick to lay out, and gives a table view the common list
 * look, installing ReportHeader first so that later header settings land on it.
 */
#include "gui/report_view.h"

#include <QHeaderView>

#include "core/text/ascii.h"
#include "gui/report_header.h"

namespace lumvar::gui {

std::string_view shownCellText(std::string_view text) {
    if (text.size() <= kShownCellBytes) return text;
    std::size_t end = 0;
    // The text is longer than the limit here, so text[end] stays in range. A lead byte at offset
    // 1023 would end at 1025, so the cut falls at 1023.
    for (;;) {
        const std::size_t step = text::ascii::isLeadByte(text[end]) ? 2 : 1;
        if (end + step > kShownCellBytes) break;
        end += step;
    }
    return text.substr(0, end);
}

void setUpReportView(QTableView& view, QAbstractItemView::SelectionMode selection) {
    view.setHorizontalHeader(new ReportHeader(&view));
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(selection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setShowGrid(true);
    view.setSortingEnabled(false);
    view.setWordWrap(false);
    view.verticalHeader()->hide();
    // Fixed row heights: a page of 100,000 rows is laid out without asking
    // any row for its size.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    view.horizontalHeader()->setStretchLastSection(false);
}

}  // namespace lumvar::gui
