#include "gui/link_table_model.h"

#include <functional>

#include <algorithm>
#include <limits>

#include "gui/report_view.h"
#include "gui/qt_text.h"
#include "gui/ui_text.h"
#include "core/handoff/link_fold.h"
#include "core/handoff/real_address.h"
#include "core/text/gbk_literals.h"

namespace lumvar::gui {

site::LinkRow LinkRows::row(std::size_t r) const {
    const Packed& packed = m_rows[r];
    if (packed.linkSize == 0) return site::LinkRow{0, {}, {}, true};
    const std::string_view page = m_page;
    return site::LinkRow{static_cast<int>(r) + 1, page.substr(packed.titleAt, packed.titleSize),
                         page.substr(packed.linkAt, packed.linkSize), false};
}

namespace {

template <typename Packed>
void foldRows(const std::vector<Packed>& packed, std::string_view page, std::vector<std::uint32_t>& shown,
              std::vector<std::pair<std::uint32_t, std::uint32_t>>& foldedRows) {
    // No list of the rows' texts and no key kept: the fold table reads the
    // links from the page (a separator's is empty and never folds).
    std::vector<bool> kept(packed.size(), true);
    handoff::forEachFoldedLink(
        packed.size(), [&](std::size_t r) { return page.substr(packed[r].linkAt, packed[r].linkSize); },
        [&](std::size_t duplicate, std::size_t first) {
            kept[duplicate] = false;
            foldedRows.emplace_back(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(duplicate));
        });
    std::sort(foldedRows.begin(), foldedRows.end());
    foldedRows.shrink_to_fit();
    // A block whose every link folded into an earlier block's would leave
    // two separators in a row: its separator goes too.
    std::size_t blockLinks = 0;
    std::size_t blockKept = 0;
    shown.reserve(packed.size() - foldedRows.size());
    for (std::size_t r = 0; r < packed.size(); ++r) {
        if (packed[r].linkSize != 0) {
            ++blockLinks;
            if (kept[r]) {
                ++blockKept;
                shown.push_back(static_cast<std::uint32_t>(r));
            }
            continue;
        }
        if (blockLinks == 0 || blockKept > 0) shown.push_back(static_cast<std::uint32_t>(r));
        blockLinks = 0;
        blockKept = 0;
    }
}

// Orders (kept row, folded row) pairs by the kept row alone.
struct Before {
    bool operator()(const std::pair<std::uint32_t, std::uint32_t>& folded, std::size_t r) const {
        return folded.first < r;
    }
    bool operator()(std::size_t r, const std::pair<std::uint32_t, std::uint32_t>& folded) const {
        return r < folded.first;
    }
};

}  // namespace

LinkRows linkRowsOf(std::string page, const site::SiteScraper* site) {
    LinkRows rows;
    rows.m_page = std::move(page);
    const std::string_view text = rows.m_page;
    // The rows forEachLinkRow gives, with the site's markers when it has its own.
    const auto forEachLinkRow = [&](const std::function<void(const site::LinkRow&)>& each) {
        if (site == nullptr) {
            lumvar::site::forEachLinkRow(text, each);
            return;
        }
        (void)site->walkDetailPage(
            text,
            [&](std::string_view title, std::string_view link) {
                each(site::LinkRow{0, title, link, false});
                return true;
            },
            [&] {
                each(site::LinkRow{0, {}, {}, true});
                return true;
            });
    };
    // Counted first, so the rows take one block of their exact size: grown
    // by doubling they would pass through half again as much.
    std::size_t count = 0;
    forEachLinkRow([&](const site::LinkRow&) { ++count; });
    rows.m_rows.reserve(count);
    // Offsets of 32 bits: far beyond any page the transport lets in; rows of
    // a page beyond them, or beyond what a list can number, are not listed.
    constexpr std::size_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();
    constexpr std::size_t kMaxRows = std::numeric_limits<int>::max() - 1;
    const auto offset = [&](std::string_view part) {
        return static_cast<std::size_t>(part.data() - text.data());
    };
    bool full = false;
    forEachLinkRow([&](const site::LinkRow& row) {
        if (full || rows.m_rows.size() >= kMaxRows) return;
        if (row.separator) {
            rows.m_rows.push_back({});
            return;
        }
        // Extraction never gives an empty piece, so an empty link marks a
        // separator alone.
        if (offset(row.link) + row.link.size() > kMaxOffset || row.link.empty()) {
            full = true;
            return;
        }
        rows.m_rows.push_back(
            {static_cast<std::uint32_t>(offset(row.title)), static_cast<std::uint32_t>(row.title.size()),
             static_cast<std::uint32_t>(offset(row.link)), static_cast<std::uint32_t>(row.link.size())});
        ++rows.m_links;
    });
    foldRows(rows.m_rows, text, rows.m_shown, rows.m_folded);
    rows.m_shownLinks = rows.m_links - static_cast<int>(rows.m_folded.size());
    return rows;
}

std::string LinkRows::foldedTitlesOf(std::size_t r) const {
    const auto [first, last] = std::equal_range(m_folded.begin(), m_folded.end(), r, Before{});
    if (first == last) return {};
    std::vector<handoff::TitledLink> titled = {{row(r).title, {}}};
    handoff::FoldedLink folded{0, {}};
    for (auto at = first; at != last; ++at) {
        folded.duplicates.push_back(titled.size());
        titled.push_back({row(at->second).title, {}});
    }
    return handoff::foldedTitles(titled, folded);
}

LinkTableModel::LinkTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_rows(std::make_shared<const LinkRows>()) {}

int LinkTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_shown; }

int LinkTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

namespace {

QString shownText(std::string_view text) {
    const std::string_view shown = shownCellText(text);
    if (shown.size() == text.size()) return qtFromGbk(text);
    return qtFromGbk(shown) + QChar(0x2026);
}

}  // namespace

QVariant LinkTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const site::LinkRow link = row(index.row());
    if (link.separator) return {};
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case 0: return QString::number(link.number);
            case 1: return shownText(link.title);
            case 2: return shownText(link.link);
            default: return {};
        }
    }
    // A wrapper link shows the address it carries when hovered.
    if (role == Qt::ToolTipRole && index.column() == 2) {
        const handoff::RealAddress real = handoff::realAddressOf(link.link);
        if (real.kind == handoff::RealAddress::Kind::Decoded) return shownText(real.address);
    }
    // A row that stands for several names the others' titles.
    if (role == Qt::ToolTipRole && index.column() < 2) {
        const std::string titles =
            m_rows->foldedTitlesOf(m_rows->shownIndex(static_cast<std::size_t>(index.row())));
        if (!titles.empty())
            return translatedQt(text::gbk::kFoldedTitlesHead) + QChar(u'\n') + shownText(titles);
    }
    return {};
}

QVariant LinkTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    switch (section) {
        case 0: return translatedQt(text::gbk::kNumberHeading);
        case 1: return translatedQt(text::gbk::kNameHeading);
        case 2: return translatedQt(text::gbk::kLinkHeading);
        default: return {};
    }
}

void LinkTableModel::setRows(std::shared_ptr<const LinkRows> rows, int shown) {
    if (!rows) rows = std::make_shared<const LinkRows>();
    beginResetModel();
    m_rows.swap(rows);
    m_shown = static_cast<int>(
        std::min<std::size_t>(m_rows->shownSize(), static_cast<std::size_t>(std::max(shown, 0))));
    endResetModel();
    // `rows` now holds what was shown; the caller's reference, if any, keeps
    // it, else it goes here.
}

bool LinkTableModel::showMore(int count) {
    const int more =
        static_cast<int>(std::min<std::size_t>(m_rows->shownSize() - static_cast<std::size_t>(m_shown),
                                               static_cast<std::size_t>(std::max(count, 0))));
    if (more > 0) {
        beginInsertRows({}, m_shown, m_shown + more - 1);
        m_shown += more;
        endInsertRows();
    }
    return static_cast<std::size_t>(m_shown) == m_rows->shownSize();
}

site::LinkRow LinkTableModel::row(int r) const {
    if (r < 0 || r >= m_shown) return {};
    return m_rows->shownRow(static_cast<std::size_t>(r));
}

}  // namespace lumvar::gui
