// The result list's model: a view of the listed search page. Entry e is the
// page's chunk e; the model's rows are the entries it shows, in the order it
// shows them (setSort, setFilter), so row r of the model is row r the user
// sees: what a click or Enter opens is always the row under it. The page is
// shared, not copied, and replaced whole; a cell is cut out of its entry when
// the list asks for it, so the list keeps nothing per row beyond the page's
// own chunk views and one index per shown row.
//
// Columns: the entry's number on the page (from 1, kept through sorting and
// filtering), name, type, resource and update time. A cell shows at most
// shownCellText of its field, followed by "…".
//
// GUI thread only.
#pragma once

#include <QAbstractTableModel>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/site/search_rules.h"
#include "core/site/site_scraper.h"

namespace lumvar::gui {

class ResultTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 5;

    explicit ResultTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Orders the shown rows by `column`'s text (GBK bytes compared as
    // unsigned values, which puts the common characters in pinyin order),
    // equal texts in page order; column 0 is the page's own order. A view's
    // selection stays on the entries it held.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Lists `page` in one reset (null: no rows), in the sort and filter in
    // force, and hands the page it replaces back, so the caller can release
    // it elsewhere.
    [[nodiscard]] std::shared_ptr<const site::SearchPage> setPage(
        std::shared_ptr<const site::SearchPage> page);
    // The site whose markers cut the next pages' entries; null: the built-in's.
    void setScraper(std::shared_ptr<const site::SiteScraper> scraper) { m_site = std::move(scraper); }
    // The listed page; null when none is.
    [[nodiscard]] const std::shared_ptr<const site::SearchPage>& page() const { return m_page; }

    // Shows only the entries whose name, type or resource holds `text` (GBK,
    // ASCII letters without case); the empty text shows every entry. Kept
    // for the pages listed later.
    void setFilter(std::string text);
    [[nodiscard]] const std::string& filter() const { return m_filter; }
    [[nodiscard]] bool filtered() const { return !m_filter.empty(); }
    // Every entry of the listed page, shown or not.
    [[nodiscard]] int listedCount() const { return m_entries; }

    // The entry shown in row `row`; -1 outside the shown rows.
    [[nodiscard]] int entryOf(int row) const;
    // The whole text of a shown row's cell (GBK); empty outside the list.
    [[nodiscard]] std::string cellText(int row, int column) const;
    // A shown row's detail address, a view into the page; empty outside the
    // list.
    [[nodiscard]] std::string_view detailAddress(int row) const;

private:
    // The fields of entry `entry`, cut from its chunk; the last entry asked
    // for is kept, since a repaint asks for a row's cells one after another.
    [[nodiscard]] const site::SearchRow& fields(int entry) const;
    [[nodiscard]] std::string_view field(int entry, int column) const;
    [[nodiscard]] bool accepted(int entry) const;
    // The shown entries for the page, sort and filter in force.
    [[nodiscard]] std::vector<int> shownEntries() const;
    // Shows `order` in place of the shown rows, moving the views' selection
    // and current row with their entries.
    void reorder(std::vector<int> order);

    std::shared_ptr<const site::SearchPage> m_page;
    int m_entries = 0;
    std::vector<int> m_shown;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::string m_filter;
    mutable int m_cachedEntry = -1;
    std::shared_ptr<const site::SiteScraper> m_site;
    mutable site::SearchRow m_cached;
};

}  // namespace lumvar::gui
