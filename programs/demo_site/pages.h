// The demo film site's pages, as GBK (code page 936) bytes.
//
// Everything is rendered from the catalogue and converted from UTF-8 once, when
// a DemoPages is made; answering a request only picks and joins finished bytes.
// The markup is written by the writer the tests and the benchmarks share
// (search/site_markup_writer.h), from the table the program scrapes with
// (search/site_markup.h): the result region runs from the list head's last
// heading "更新时间" to "<div id="xinxii">", one <ol>…</ol> entry per line; the
// page without results holds no "更新时间" at all; each download block is
// <ul class="downurl"> … </ul><script>echoDown(…)</script>, one anchor per
// link with its attributes in the order href, title, target.
// No catalogue text holds '"', '<' or '>', so texts go into the markup as they
// are: an entity would reach the program undecoded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "programs/demo_site/catalogue.h"

namespace lumvar::demo {

class DemoPages {
public:
    DemoPages();

    // Ids of the titles whose name, pinyin or English title holds the GBK
    // `keyword` (ASCII letter case ignored, matches at character starts only),
    // in catalogue order. An empty keyword finds nothing.
    [[nodiscard]] std::vector<int> findTitles(std::string_view keyword) const;

    // The result page for `keyword`, or the no-results page when nothing matches.
    [[nodiscard]] std::string searchPage(std::string_view keyword) const;

    // The detail page of title `id`; nullptr when there is no such title.
    [[nodiscard]] const std::string* detailPage(int id) const;

    // The maker's home page, where a user is sent to fetch a new version.
    [[nodiscard]] const std::string& homePage() const { return m_homePage; }

private:
    struct Entry {
        int id;
        std::string name;        // GBK
        std::string pinyin;      // ASCII
        std::string english;     // ASCII
        std::string row;         // GBK, the <ol>...</ol> line of the result list
        std::string detailPage;  // GBK

        [[nodiscard]] bool matches(std::string_view keyword) const;
    };

    std::vector<Entry> m_entries;
    std::string m_resultsHead;  // GBK, holds the count placeholder
    std::string m_resultsTail;
    std::string m_noResultsPage;
    std::string m_homePage;
};

}  // namespace lumvar::demo
