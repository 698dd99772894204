// The demo's second film site, of another markup than the built-in's, under
// the path /other/ of the maker's server: the "site you have never seen" of
// docs/sites.md, read through sites/demo-other.toml.
//
//   GET /other/s?q=K&t=all   the search page for K (GB18030 bytes in percent-
//                            encoding; the catalogue's texts are GBK's)
//   GET /other/film/ID.html  a title's detail page; 404 for an unknown id
//
// Pages are declared GB18030. The result list runs from "搜索结果" to
// <div class="pager">, one <li> per title with its fields in the order time,
// detail address, name, resource, type; a search that finds nothing says
// "没有找到". Download blocks are <div class="dl"> … </div>, one
// <a href="LINK"><b>TITLE</b></a> per link.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumvar::demo {

class OtherPages {
public:
    OtherPages();

    // The result page for the GBK `keyword`, or the no-results page.
    [[nodiscard]] std::string searchPage(std::string_view keyword) const;
    // The detail page of title `id`; nullptr when there is no such title.
    [[nodiscard]] const std::string* detailPage(int id) const;

private:
    struct Entry {
        int id;
        std::string name;     // GBK
        std::string pinyin;   // ASCII
        std::string english;  // ASCII
        std::string row;      // GBK, the <li>…</li> line
        std::string detailPage;
    };
    std::vector<Entry> m_entries;
};

}  // namespace lumvar::demo
