#include "gui/result_table_model.h"

#include "gui/list_control.h"
#include "gui/qt_text.h"
#include "gui/ui_text.h"
#include "core/text/gbk_literals.h"
#include "core/text/text_ops.h"

namespace lumvar {
namespace {

constexpr std::string_view kHeadings[ResultTableModel::kColumns] = {
    gbk::kNumberHeading, gbk::kNameHeading, gbk::kTypeHeading, gbk::kResourceHeading,
    gbk::kUpdateTimeHeading};

QString shownText(std::string_view text) {
    const std::string_view shown = shownCellText(text);
    if (shown.size() == text.size()) return qtFromGbk(text);
    return qtFromGbk(shown) + QChar(0x2026);
}

}  // namespace

ResultTableModel::ResultTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int ResultTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int ResultTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (section < 0 || section >= kColumns) return {};
    return translatedQt(kHeadings[section]);
}

std::shared_ptr<const SearchPage> ResultTableModel::setPage(std::shared_ptr<const SearchPage> page) {
    beginResetModel();
    m_page.swap(page);
    // Every chunk but the last is an entry; the last is what follows the last
    // entry end (or the last entry, when the region ends in one).
    const std::size_t chunks = m_page ? m_page->chunks.size() : 0;
    m_rows = chunks > 0 ? static_cast<int>(chunks - 1) : 0;
    m_cachedRow = -1;
    m_cached = {};
    endResetModel();
    return page;
}

const SearchRow& ResultTableModel::entry(int row) const {
    if (row != m_cachedRow) {
        const std::string_view chunk = m_page->chunks[static_cast<std::size_t>(row)];
        m_cached = m_site ? m_site->scrapeSearchEntry(chunk) : scrapeSearchEntry(chunk);
        m_cachedRow = row;
    }
    return m_cached;
}

std::string_view ResultTableModel::field(int row, int column) const {
    const SearchRow& fields = entry(row);
    switch (column) {
    case 1: return fields.name;
    case 2: return fields.type;
    case 3: return fields.resource;
    case 4: return fields.time;
    default: return {};
    }
}

std::string ResultTableModel::cellText(int row, int column) const {
    if (row < 0 || row >= m_rows || column < 0 || column >= kColumns) return {};
    if (column == 0) return numberToText(row + 1);
    return std::string(field(row, column));
}

std::string_view ResultTableModel::detailAddress(int row) const {
    if (row < 0 || row >= m_rows) return {};
    const std::string_view chunk = m_page->chunks[static_cast<std::size_t>(row)];
    return m_site ? m_site->detailAddressOf(chunk) : detailAddressOf(chunk);
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const int row = index.row();
    const int column = index.column();
    if (row >= m_rows || column >= kColumns) return {};
    if (column == 0) return QString::number(row + 1);
    return shownText(field(row, column));
}

}  // namespace lumvar
