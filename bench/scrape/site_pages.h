// Generated film-site pages for the scraping benchmarks, the comparison with
// other scrapers and the window measurements: a search reply and a detail page
// in GBK, in the markup such a site sends (head with styles and scripts,
// navigation, side lists, prose with GB2312 and GBK-only characters, links of
// several schemes), together with what the scraping rules must cut out of them.
//
// Deterministic: the same size and seed give the same bytes on every machine.
// The pages hold no HTML entities, no 0x80 byte and no field with edge spaces,
// so an HTML parser decoding them reads the same texts as the byte rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/site/site_definition.h"
#include "core/site/site_page_writer.h"

namespace lumvar::bench {

inline constexpr unsigned kPageSeed = 20160610;

// One result entry as the search rules cut it (GBK).
struct ExpectedRow {
    std::string name;
    std::string type;
    std::string resource;
    std::string time;
    std::string detail;  // without its last '/'
};

struct GeneratedSearchPage {
    std::string html;
    std::vector<ExpectedRow> rows;
};

// A search reply of about `minBytes` bytes (entries until the size is reached)
// and at least `minRows` entries.
[[nodiscard]] GeneratedSearchPage generateSearchPage(std::size_t minBytes, int minRows = 0,
                                                     unsigned seed = kPageSeed);

// The same page in another site's markup: its region start in place of the
// list head, its entries are written by site_page_writer.h in `order`, its region
// end follows the list.
[[nodiscard]] GeneratedSearchPage generateSiteSearchPage(const site::SiteDefinition& site,
                                                         const site::FieldOrder& order, std::size_t minBytes,
                                                         unsigned seed = kPageSeed);

// A film site of another markup than the built-in's, for the measurements
// of a definition compiled at load time: a GET search in GB18030, markers
// beginning with '<', ' ' and '[', fields in another order (kOtherSiteOrder).
// Read from its definition file, which lumvar-cli is given too; a file that
// does not load ends the process.
inline constexpr const char* kOtherMarkupSiteFile = LUMVAR_OTHER_MARKUP_SITE;
[[nodiscard]] site::SiteDefinition otherMarkupSite();
inline constexpr site::FieldOrder kOtherSiteOrder = {
    site::Field::Time, site::Field::Detail, site::Field::Name, site::Field::Resource, site::Field::Type};

struct ExpectedLink {
    std::string title;
    std::string link;
};

struct GeneratedDetailPage {
    std::string html;
    std::vector<std::vector<ExpectedLink>> blocks;  // every download block in order
};

// A detail page of about `minBytes` bytes: as many film sections (at least
// one), each with one download block, as land nearest that size.
[[nodiscard]] GeneratedDetailPage generateDetailPage(std::size_t minBytes, unsigned seed = kPageSeed);

// The page set every measurement shares, by name.
enum class PageKind { search, detail };
struct PageSpec {
    std::string_view name;
    PageKind kind;
    std::size_t minBytes;
};
inline constexpr PageSpec kPageSet[] = {
    {"search-100k", PageKind::search, 100U << 10}, {"search-10m", PageKind::search, 10U << 20},
    {"detail-50k", PageKind::detail, 50U << 10},   {"detail-100k", PageKind::detail, 100U << 10},
    {"detail-10m", PageKind::detail, 10U << 20},
};

}  // namespace lumvar::bench
