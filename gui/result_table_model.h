// The result list's model: a view of the listed search page, row r being the
// page's entry r (its chunk r). The page is shared, not copied, and replaced
// whole; a cell is cut out of its entry when the list asks for it, so the
// list keeps nothing per row beyond the page's own chunk views.
//
// Columns: the row number (from 1), name, type, resource and update time. A
// cell shows at most shownCellText of its field, followed by "…".
//
// GUI thread only.
#pragma once

#include <QAbstractTableModel>

#include <memory>
#include <string>
#include <string_view>

#include "core/site/search_rules.h"
#include "core/site/site_scraper.h"

namespace lumvar {

class ResultTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 5;

    explicit ResultTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Lists `page` in one reset (null: no rows) and hands the page it
    // replaces back, so the caller can release it elsewhere.
    [[nodiscard]] std::shared_ptr<const SearchPage> setPage(std::shared_ptr<const SearchPage> page);
    // The site whose markers cut the next pages' entries; null: the built-in's.
    void setScraper(std::shared_ptr<const site::SiteScraper> scraper) { m_site = std::move(scraper); }
    // The listed page; null when none is.
    [[nodiscard]] const std::shared_ptr<const SearchPage>& page() const { return m_page; }

    // The whole text of a cell (GBK); empty outside the list.
    [[nodiscard]] std::string cellText(int row, int column) const;
    // Row `row`'s detail address, a view into the page; empty outside the list.
    [[nodiscard]] std::string_view detailAddress(int row) const;

private:
    // The fields of `row`, cut from its chunk; the last row asked for is kept,
    // since a repaint asks for a row's cells one after another.
    [[nodiscard]] const SearchRow& entry(int row) const;
    [[nodiscard]] std::string_view field(int row, int column) const;

    std::shared_ptr<const SearchPage> m_page;
    std::shared_ptr<const site::SiteScraper> m_site;
    int m_rows = 0;
    mutable int m_cachedRow = -1;
    mutable SearchRow m_cached;
};

}  // namespace lumvar
