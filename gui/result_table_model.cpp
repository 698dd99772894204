/*
 * Turns a search page's raw chunks into table cells on demand. A row goes through m_shown to an
 * entry number, and the entry number indexes the page's chunks. A new page, sort or filter
 * rebuilds m_shown with shownEntries, under a model reset for a page and under a layout change
 * otherwise. Field text comes from fields, which cuts one entry at a time with the scraper in
 * force, so a new scraper has to be set before setPage, which drops the cached cut.
 */
#include "gui/result_table_model.h"

#include <algorithm>
#include <numeric>

#include "gui/report_view.h"
#include "gui/qt_text.h"
#include "gui/ui_text.h"
#include "core/text/gbk_literals.h"
#include "core/text/text_ops.h"

namespace lumvar::gui {
namespace {

constexpr std::string_view kHeadings[ResultTableModel::kColumns] = {
    text::gbk::kNumberHeading, text::gbk::kNameHeading, text::gbk::kTypeHeading, text::gbk::kResourceHeading,
    text::gbk::kUpdateTimeHeading};

// The ellipsis is added after the conversion because the input is GBK and QChar is a UTF-16 unit;
// equal sizes mean that nothing was cut off.
QString shownText(std::string_view text) {
    const std::string_view shown = shownCellText(text);
    if (shown.size() == text.size()) return qtFromGbk(text);
    return qtFromGbk(shown) + QChar(0x2026);
}

}  // namespace

ResultTableModel::ResultTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int ResultTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (section < 0 || section >= kColumns) return {};
    return translatedQt(kHeadings[section]);
}

std::shared_ptr<const site::SearchPage> ResultTableModel::setPage(
    std::shared_ptr<const site::SearchPage> page) {
    beginResetModel();
    m_page.swap(page);
    // Every chunk but the last is an entry; the last is what follows the last
    // entry end (or the last entry, when the region ends in one).
    const std::size_t chunks = m_page ? m_page->chunks.size() : 0;
    m_entries = chunks > 0 ? static_cast<int>(chunks - 1) : 0;
    // Entry numbers start at 0 on each page, so a cut kept from the old page would pass for the
    // new page's entry of the same number. It has to go before shownEntries, which reads fields
    // when filtering or sorting.
    m_cachedEntry = -1;
    m_cached = {};
    m_shown = shownEntries();
    endResetModel();
    // After the swap the parameter holds the replaced page.
    return page;
}

// Needs a listed page and an entry from 0 to m_entries - 1. The reference is to the one cached
// row, which a call for another entry overwrites.
const site::SearchRow& ResultTableModel::fields(int entry) const {
    if (entry != m_cachedEntry) {
        const std::string_view chunk = m_page->chunks[static_cast<std::size_t>(entry)];
        m_cached = m_site ? m_site->scrapeSearchEntry(chunk) : site::scrapeSearchEntry(chunk);
        m_cachedEntry = entry;
    }
    return m_cached;
}

std::string_view ResultTableModel::field(int entry, int column) const {
    const site::SearchRow& row = fields(entry);
    switch (column) {
        case 1: return row.name;
        case 2: return row.type;
        case 3: return row.resource;
        case 4: return row.time;
        default: return {};
    }
}

bool ResultTableModel::accepted(int entry) const {
    if (m_filter.empty()) return true;
    const site::SearchRow& row = fields(entry);
    for (const std::string_view text : {row.name, row.type, row.resource}) {
        if (text::findText(text, m_filter, 1, true) > 0) return true;
    }
    return false;
}

std::vector<int> ResultTableModel::shownEntries() const {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(m_entries));
    for (int entry = 0; entry < m_entries; ++entry) {
        if (accepted(entry)) order.push_back(entry);
    }
    if (m_sortColumn > 0 && m_sortColumn < kColumns) {
        // Each entry is cut once for its key, not once per comparison.
        std::vector<std::string_view> keys(static_cast<std::size_t>(m_entries));
        // Keys are indexed by entry, not by row, so they still match while order is rearranged;
        // those of filtered-out entries stay empty and unread.
        for (const int entry : order) keys[static_cast<std::size_t>(entry)] = field(entry, m_sortColumn);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return text::compareText(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]) <
                   0;
        });
    }
    // Column 0 skips the sort above but not this, so descending gives the page order backwards.
    if (m_sortOrder == Qt::DescendingOrder) {
        // Reversed whole, so equal texts keep a stable, mirrored order.
        std::reverse(order.begin(), order.end());
    }
    return order;
}

void ResultTableModel::reorder(std::vector<int> order) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> rowOfEntry(static_cast<std::size_t>(m_entries), -1);
    for (std::size_t row = 0; row < order.size(); ++row)
        rowOfEntry[static_cast<std::size_t>(order[row])] = static_cast<int>(row);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // entryOf still reads the old m_shown here, so the new order may replace it only after
        // this loop. With rows showing entries 0, 1, 2 and a new order of 2, 0, an index on row 2
        // moves to row 0, one on row 0 moves to row 1, and one on row 1 becomes invalid.
        const int entry = entryOf(index.row());
        const int row = entry < 0 ? -1 : rowOfEntry[static_cast<std::size_t>(entry)];
        after.push_back(row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    m_shown = std::move(order);
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultTableModel::sort(int column, Qt::SortOrder order) {
    m_sortColumn = column;
    m_sortOrder = order;
    reorder(shownEntries());
}

void ResultTableModel::setFilter(std::string text) {
    if (text == m_filter) return;
    m_filter = std::move(text);
    reorder(shownEntries());
}

int ResultTableModel::entryOf(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_shown.size()) return -1;
    return m_shown[static_cast<std::size_t>(row)];
}

std::string ResultTableModel::cellText(int row, int column) const {
    const int entry = entryOf(row);
    if (entry < 0 || column < 0 || column >= kColumns) return {};
    if (column == 0) return text::numberToText(entry + 1);
    return std::string(field(entry, column));
}

std::string_view ResultTableModel::detailAddress(int row) const {
    const int entry = entryOf(row);
    if (entry < 0) return {};
    const std::string_view chunk = m_page->chunks[static_cast<std::size_t>(entry)];
    return m_site ? m_site->detailAddressOf(chunk) : site::detailAddressOf(chunk);
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const int entry = entryOf(index.row());
    const int column = index.column();
    if (entry < 0 || column >= kColumns) return {};
    // The number follows the entry, not the row: entry 4 shown in row 0 reads 5.
    if (column == 0) return QString::number(entry + 1);
    return shownText(field(entry, column));
}

}  // namespace lumvar::gui
