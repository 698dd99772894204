// The link list's data: the detail page's bytes and its numbered rows, and
// the Qt model the link window's list shows them through.
//
// LinkRows is built once on a worker (linkRowsOf) and never changed after:
// the GUI thread's model and any worker copying or saving share it through a
// shared_ptr, so no list is copied to be read elsewhere and no widget is a
// data store. A row costs 16 bytes beside the page (offsets into it), so a
// page of millions of links stays in proportion to its own size.
//
// The list shows every download once (the shown rows): a link that is one
// download with an earlier one (handoff/link_fold.h: a wrapper and the
// address it carries, the same address again, one magnet's info-hash) is
// folded into the first, which keeps its number and title, the others' titles
// going to its tooltip. A separator row shows unless folding emptied its
// block. Copying everything reads every row, folded ones included.
#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/site/link_flow.h"
#include "core/site/site_scraper.h"

namespace lumvar::gui {

class LinkRows;
// The rows of `page` (GBK, a detail page), which they keep, cut with `site`'s
// markers (null: the built-in site's). Worker thread.
[[nodiscard]] LinkRows linkRowsOf(std::string page, const site::SiteScraper* site = nullptr);

class LinkRows {
public:
    LinkRows() = default;

    [[nodiscard]] std::size_t size() const { return m_rows.size(); }
    [[nodiscard]] bool empty() const { return m_rows.empty(); }
    // Link rows, separators not counted.
    [[nodiscard]] int links() const { return m_links; }
    // Row `r` (0-based, < size()) as numberedLinkRows gives it: its number is
    // its 1-based position; texts are views into the page.
    [[nodiscard]] site::LinkRow row(std::size_t r) const;

    // The rows the list shows, in page order; shown row v is row
    // shownIndex(v) (v < shownSize()).
    [[nodiscard]] std::size_t shownSize() const { return m_shown.size(); }
    [[nodiscard]] std::size_t shownIndex(std::size_t v) const { return m_shown[v]; }
    [[nodiscard]] site::LinkRow shownRow(std::size_t v) const { return row(m_shown[v]); }
    // The titles of the rows folded into row `r` that differ from its own,
    // each once, one a line (GBK); empty when none are.
    [[nodiscard]] std::string foldedTitlesOf(std::size_t r) const;
    // Link rows the list shows: links() less the folded ones.
    [[nodiscard]] int shownLinks() const { return m_shownLinks; }

private:
    friend LinkRows linkRowsOf(std::string page, const site::SiteScraper* site);
    struct Packed {
        std::uint32_t titleAt = 0;
        std::uint32_t titleSize = 0;
        std::uint32_t linkAt = 0;
        std::uint32_t linkSize = 0;  // a separator has neither title nor link
    };
    std::string m_page;
    std::vector<Packed> m_rows;
    int m_links = 0;
    int m_shownLinks = 0;
    std::vector<std::uint32_t> m_shown;
    // (kept row, a row folded into it), sorted: 8 bytes a folded row, none
    // for the others.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_folded;
};

// Shown rows first..last (0-based, inclusive), in list order.
struct RowRange {
    int first = 0;
    int last = 0;
    friend bool operator==(const RowRange&, const RowRange&) = default;
};

class LinkTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LinkTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Shows the first `shown` of `rows` in place of what was shown. GUI
    // thread; the views' own bookkeeping costs about 0.1 us a row.
    void setRows(std::shared_ptr<const LinkRows> rows, int shown = std::numeric_limits<int>::max());
    // Shows up to `count` more rows; true once every row shows.
    bool showMore(int count);
    // The rows, shared (never null): workers read them while the list goes
    // on showing them. Only the first shownRows() of their shown rows show.
    [[nodiscard]] std::shared_ptr<const LinkRows> rows() const { return m_rows; }
    [[nodiscard]] int shownRows() const { return m_shown; }
    // The list's row `r` (a shown row), or an empty row (number 0) outside
    // the list.
    [[nodiscard]] site::LinkRow row(int r) const;

private:
    std::shared_ptr<const LinkRows> m_rows;
    int m_shown = 0;
};

}  // namespace lumvar::gui
