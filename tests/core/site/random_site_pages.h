// Random search pages for any site definition, built from its markers, their
// near misses and letter-case variants, GBK pairs whose second byte is a
// marker's first byte, odd runs of high bytes, NUL bytes and long runs that
// move everything across a scan's 64-byte blocks; and the search page rules
// spelled out with the text core's operations, to check a scrape against.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/site/search_rules.h"
#include "core/site/site_definition.h"
#include "core/site/site_page_writer.h"
#include "core/text/extract.h"
#include "core/text/text_ops.h"

namespace lumvar::testing {

class RandomSitePages {
public:
    RandomSitePages(const site::SiteDefinition& site, unsigned seed) : m_site(site), m_random(seed) {
        const site::SearchPageRules& rules = site.results;
        std::vector<std::string> markers = {rules.entryEnd, rules.entryEnd, rules.entryEnd};
        for (const site::Between& field : rules.fields) {
            markers.push_back(field.start);
            markers.push_back(field.end);
        }
        for (const std::string& marker : markers) {
            m_pieces.push_back(marker);
            if (marker.size() > 1) m_pieces.push_back(marker.substr(0, marker.size() - 1));
            m_pieces.push_back(upper(marker));
            m_pieces.push_back(std::string("\xB0") + marker[0]);
            m_pieces.push_back(std::string("\x81") + marker);
        }
        m_regionEnds = {rules.region.end, upper(rules.region.end),
                        rules.region.end.substr(0, rules.region.end.size() - 1)};
        for (const std::string piece :
             {"a", "B", " ", "\xA1\xA1", "\xB0", "\x81", "\xD6\xD0", "\n", "<", "/", "\"", ">", "="}) {
            m_pieces.push_back(piece);
        }
        m_pieces.push_back(std::string("\0", 1));
    }

    // Mostly a page with a region in the middle, sometimes two or none.
    std::string next() {
        std::string page = pieces(pick(6));
        if (pick(10) != 0) page += m_site.results.region.start;
        page += pieces(pick(100));
        if (pick(5) != 0) page += m_regionEnds[pick(m_regionEnds.size())];
        page += pieces(pick(12));
        return page;
    }

private:
    static std::string upper(std::string_view text) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
        }
        return out;
    }

    std::size_t pick(std::size_t below) { return m_random() % below; }

    std::string pieces(std::size_t count) {
        std::string text;
        for (; count > 0; --count) {
            const std::size_t kind = pick(100);
            if (kind < 2) {
                text += m_site.results.region.start;
            } else if (kind < 4) {
                text += m_regionEnds[pick(m_regionEnds.size())];
            } else if (kind < 10) {
                text += std::string(1 + pick(70), pick(2) == 0 ? 'x' : '\xB0');
            } else if (kind < 16) {
                site::EntryCells cells;
                const std::string_view texts[] = {"N", "\xD6\xD0", "", " t ", "/d/1", "\xB0"};
                for (auto& cell : cells) cell = texts[pick(std::size(texts))];
                site::writeSiteEntry(text, m_site, cells);
            } else {
                text += m_pieces[pick(m_pieces.size())];
            }
        }
        return text;
    }

    const site::SiteDefinition& m_site;
    std::mt19937 m_random;
    std::vector<std::string> m_pieces;
    std::vector<std::string> m_regionEnds;
};

// The search page rules of site_definition.h spelled out, one search per
// field; rows are views into `chunks`.
struct ReferenceSearchPage {
    bool found = false;
    text::TextList regions;
    text::TextList chunks;
    std::vector<site::SearchRow> rows;
};

inline ReferenceSearchPage referenceSearchScrape(const site::SiteDefinition& site, std::string_view page) {
    const site::SearchPageRules& rules = site.results;
    ReferenceSearchPage result;
    const int startAt = text::findText(page, rules.region.start);
    result.found = startAt != -1;
    if (!result.found) return result;
    // The first region from the start in its letter case, the rest as the
    // letter-blind collection goes on from the first one's end.
    const int contentAt = startAt + static_cast<int>(rules.region.start.size());
    const int endAt = text::findText(page, rules.region.end, contentAt, true);
    if (endAt == -1) return result;
    const std::string_view first = text::trimText(
        page.substr(static_cast<std::size_t>(contentAt) - 1, static_cast<std::size_t>(endAt - contentAt)));
    if (first.empty()) return result;
    text::ExtractOptions options;
    options.start = endAt;
    text::TextList rest;
    text::extractAllBetween(page, rules.region.start, rules.region.end, rest, options);
    result.regions.emplace_back(first);
    result.regions.insert(result.regions.end(), rest.begin(), rest.end());
    result.chunks = text::splitText(result.regions.front(), rules.entryEnd);
    for (std::size_t i = 0; i + 1 < result.chunks.size(); ++i) {
        std::string_view cells[site::kFieldCount];
        for (std::size_t k = 0; k < site::kFieldCount; ++k) {
            cells[k] = text::extractBetween(result.chunks[i], rules.fields[k].start, rules.fields[k].end);
        }
        result.rows.push_back(site::SearchRow{cells[0], cells[1], cells[2], cells[3], cells[4]});
    }
    return result;
}

}  // namespace lumvar::testing
