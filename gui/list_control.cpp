/*
 * Keeps a table of GBK texts and shows it through a Qt table view with whole-row selection.
 * Appended rows go into one flat row-major sequence of string views, whose bytes live either in
 * the model's own texts or in memory held by shared owners. Painting reads a cell by row and
 * column, cuts long text and only then converts it to QString. Every change to the rows is
 * bracketed or followed by the matching Qt model notification, so attached views keep in step. The
 * widget forwards its row operations to the model and adds the selection queries.
 */
#include "gui/list_control.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

#include "gui/qt_text.h"
#include "gui/report_header.h"
#include "core/text/ascii.h"

namespace lumvar {

// Walks from the start because a GBK trail byte can only be told from its lead byte. With 1024
// allowed, one ASCII byte followed by two-byte characters stops at 1023: the next step would reach
// 1025. The read at text[end] stays in range, since the text is longer than the limit and end
// never passes it.
std::string_view shownCellText(std::string_view text) {
    if (text.size() <= kShownCellBytes) return text;
    std::size_t end = 0;
    for (;;) {
        const std::size_t step = ascii::isLeadByte(text[end]) ? 2 : 1;
        if (end + step > kShownCellBytes) break;
        end += step;
    }
    return text.substr(0, end);
}

// The headings are converted here, so the caller's views need to last only for this call. Their
// number fixes columns(), the stride by which all cells are addressed.
GbkTableModel::GbkTableModel(std::vector<ListColumn> columns, QObject* parent) : QAbstractTableModel(parent) {
    for (const auto& column : columns) m_headings.push_back(qtFromGbk(column.heading));
}

int GbkTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and cells of a table have no children. The column test also
    // guards the division below.
    if (parent.isValid() || columns() == 0) return 0;
    return static_cast<int>(m_contents.cells.size() / columns());
}

int GbkTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

namespace {

QString shownText(std::string_view text) {
    const std::string_view shown = shownCellText(text);
    // The shown part is a prefix, so equal sizes mean nothing was cut and no ellipsis is due.
    if (shown.size() == text.size()) return qtFromGbk(text);
    return qtFromGbk(shown) + QChar(0x2026);
}

}  // namespace

QVariant GbkTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const std::string_view text = cell(index.row(), index.column());
    if (role == Qt::DisplayRole) return shownText(text);
    if (role == Qt::ToolTipRole && m_toolTip) {
        // The callback receives the whole cell text, not the shortened one on display.
        const std::string tip = m_toolTip(index.row(), index.column(), text);
        if (!tip.empty()) return shownText(tip);
    }
    return {};
}

void GbkTableModel::setCellToolTip(CellToolTip toolTip) { m_toolTip = std::move(toolTip); }

QVariant GbkTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (section < 0 || section >= static_cast<int>(m_headings.size())) return {};
    return m_headings[static_cast<std::size_t>(section)];
}

void GbkTableModel::beginAppend(std::size_t count) {
    const int first = rowCount();
    // Qt takes the last row inclusively: 3 rows added to 5 announce 5 to 7. A count of 0 would
    // give a last row before the first, so the batch methods return early on empty input.
    beginInsertRows({}, first, first + static_cast<int>(count) - 1);
}

// The returned view points into the stored string, which must therefore stay in place until the
// rows go. Empty texts take up no storage.
std::string_view GbkTableModel::keep(std::string&& text) {
    if (text.empty()) return {};
    return m_contents.texts.emplace_back(std::move(text));
}

int GbkTableModel::appendRow() {
    const int row = rowCount();
    beginAppend(1);
    // The new cells are default views, which read as empty text until setCell fills them.
    m_contents.cells.resize(m_contents.cells.size() + columns());
    endInsertRows();
    return row;
}

int GbkTableModel::appendRows(std::vector<ListRow> rows) {
    const int first = rowCount();
    if (rows.empty()) return first;
    // One insertion for the whole batch: the views are told once.
    beginAppend(rows.size());
    for (ListRow& row : rows) {
        row.resize(columns());
        for (std::string& text : row) m_contents.cells.push_back(keep(std::move(text)));
    }
    endInsertRows();
    return first;
}

int GbkTableModel::appendViewRows(std::shared_ptr<const void> owner, std::vector<ListViewRow> rows) {
    const int first = rowCount();
    if (rows.empty()) return first;
    // Only the latest owner is compared, so successive batches from one owner hold a single
    // reference.
    if (owner && (m_contents.owners.empty() || m_contents.owners.back() != owner)) {
        m_contents.owners.push_back(std::move(owner));
    }
    beginAppend(rows.size());
    for (ListViewRow& row : rows) {
        // Padding cells hold an empty string, the variant's first alternative, and so become empty
        // views.
        row.resize(columns());
        for (ListCell& cell : row) {
            if (auto* text = std::get_if<std::string>(&cell)) {
                m_contents.cells.push_back(keep(std::move(*text)));
            } else {
                m_contents.cells.push_back(std::get<std::string_view>(cell));
            }
        }
    }
    endInsertRows();
    return first;
}

void GbkTableModel::setCell(int row, int column, std::string_view text) {
    if (row < 0 || row >= rowCount()) return;
    if (column < 0 || column >= static_cast<int>(columns())) return;
    // With 4 columns, row 2 and column 1 give cell 2 * 4 + 1 = 9. The text is copied first, so the
    // caller's bytes may go away afterwards.
    m_contents.cells[static_cast<std::size_t>(row) * columns() + static_cast<std::size_t>(column)] =
        keep(std::string(text));
    const QModelIndex changed = index(row, column);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

std::string_view GbkTableModel::cell(int row, int column) const {
    if (row < 0 || row >= rowCount()) return {};
    if (column < 0 || column >= static_cast<int>(columns())) return {};
    return m_contents.cells[static_cast<std::size_t>(row) * columns() + static_cast<std::size_t>(column)];
}

// The taken contents are destroyed on the calling thread, so a long list is freed right here.
void GbkTableModel::clearRows() { (void)takeRows(); }

ListContents GbkTableModel::takeRows() {
    beginResetModel();
    // Moving the deques hands over their blocks without relocating any string, so the views in
    // cells still match texts.
    ListContents contents = std::move(m_contents);
    // A moved-from container has no guaranteed content; this makes rowCount 0 before the views are
    // told to read again.
    m_contents = {};
    endResetModel();
    return contents;
}

void setUpReportView(QTableView& view, QAbstractItemView::SelectionMode selection) {
    // Replaced first, because the header settings below and any column widths belong to the header
    // in place.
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

ListControl::ListControl(std::vector<ListColumn> columns, QWidget* parent)
    : QTableView(parent), m_model(new GbkTableModel(columns, this)) {
    setModel(m_model);
    setUpReportView(*this, QAbstractItemView::SingleSelection);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        setColumnWidth(static_cast<int>(i), columns[i].width);
    }
    connect(this, &QAbstractItemView::doubleClicked, this, &ListControl::rowDoubleClicked);
}

int ListControl::rowCount() const { return m_model->rowCount(); }

int ListControl::appendRow() { return m_model->appendRow(); }

int ListControl::appendRows(std::vector<ListRow> rows) { return m_model->appendRows(std::move(rows)); }

int ListControl::appendViewRows(std::shared_ptr<const void> owner, std::vector<ListViewRow> rows) {
    return m_model->appendViewRows(std::move(owner), std::move(rows));
}

void ListControl::setCellText(int row, int column, std::string_view text) {
    m_model->setCell(row, column, text);
}

std::string ListControl::cellText(int row, int column) const {
    return std::string(m_model->cell(row, column));
}

std::string_view ListControl::cellView(int row, int column) const { return m_model->cell(row, column); }

void ListControl::clearRows() { m_model->clearRows(); }

ListContents ListControl::takeRows() { return m_model->takeRows(); }

int ListControl::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    int first = -1;
    // The selection model promises no row order, so the smallest is sought: 7, 3, 5 gives 3.
    for (const QModelIndex& index : rows) {
        if (first < 0 || index.row() < first) first = index.row();
    }
    return first;
}

std::vector<int> ListControl::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ListControl::activeRow() const {
    const QModelIndex current = currentIndex();
    // The current row can be unselected, for instance after a Ctrl+click that deselects it.
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), {})) return current.row();
    return selectedRow();
}

void ListControl::selectRow(int row) {
    // A row outside the list leaves the present selection alone.
    if (row < 0 || row >= rowCount()) return;
    // Alone, also when several rows may be selected.
    selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListControl::allowMultiSelection() { setSelectionMode(QAbstractItemView::ExtendedSelection); }

void ListControl::setCellToolTip(CellToolTip toolTip) { m_model->setCellToolTip(std::move(toolTip)); }

void ListControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) Q_EMIT rightButtonPressed();
    // The right press is passed on too, so the view still handles it after the signal.
    QTableView::mousePressEvent(event);
}

}  // namespace lumvar
