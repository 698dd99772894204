/*
 * Builds the second film site's pages. The constructor turns each catalogue title into a GBK
 * search row and a GBK detail page once; afterwards searches only compare keywords and join
 * finished rows, and detail requests return a stored page. The entries do not change after
 * construction, so the const methods can serve several threads without a lock.
 */
#include "programs/demo_site/other_pages.h"

#include "core/text/codepage.h"
#include "core/text/text_ops.h"
#include "programs/demo_site/catalogue.h"

namespace lumvar::demo {
namespace {

// UTF-8 here, GBK (and so GB18030) once built.
constexpr std::string_view kHead =
    "<!DOCTYPE html>\n<html><head><meta charset=\"gb18030\">\n"
    "<style>body{font:14px sans-serif;max-width:860px;margin:0 auto}"
    "li{padding:4px 0;border-bottom:1px solid "
    "#eee}em{color:#a33}time{color:#777;margin-right:12px}</style>\n";

std::string searchHead(int count) {
    return "<title>演示片库</title></head><body>\n<h1>演示片库</h1>\n<p class=\"sum\">搜索结果：共 " +
           std::to_string(count) + " 部</p>\n<ul class=\"films\">\n";
}

constexpr std::string_view kSearchTail = "</ul>\n<div class=\"pager\">第 1 页</div>\n</body></html>\n";

std::string row(const Title& title) {
    return "<li><time>" + title.updated + "</time> <a href=/other/film/" + std::to_string(title.id) +
           ".html class=t>" + title.name + "</a> [res]" + title.resource + "[/res] <em>" + title.kind +
           "</em></li>\n";
}

// Gives UTF-8 text like row(); the constructor converts the whole page at once.
std::string detail(const Title& title) {
    std::string out = std::string(kHead) + "<title>" + title.name + " - 演示片库</title></head><body>\n<h1>" +
                      title.name + "</h1>\n<p>" + title.english + "，" + title.kind + "，" + title.updated +
                      "</p>\n";
    for (const LinkBlock& block : title.blocks) {
        out += "<h2>" + block.heading + "</h2>\n<div class=\"dl\">\n";
        for (const DownloadLink& link : block.links) {
            out += "<a href=\"" + link.url + "\"><b>" + link.title + "</b></a><br>\n";
        }
        out += "</div>\n";
    }
    return out + "</body></html>\n";
}

// An empty keyword matches nothing, so an empty search gives the no-results page and not the whole
// catalogue.
bool holds(std::string_view text, std::string_view keyword) {
    return !keyword.empty() && text::findText(text, keyword, 1, true) != -1;
}

}  // namespace

OtherPages::OtherPages() {
    for (const Title& title : makeCatalogue()) {
        // Pinyin and English names are ASCII, which has the same bytes in GBK, so they are stored
        // unconverted.
        m_entries.push_back(Entry{title.id, text::utf8ToGbk(title.name), title.pinyin, title.english,
                                  text::utf8ToGbk(row(title)), text::utf8ToGbk(detail(title))});
    }
}

std::string OtherPages::searchPage(std::string_view keyword) const {
    std::string rows;
    int count = 0;
    for (const Entry& entry : m_entries) {
        // One condition for all three names, so a title matching by several of them is listed and
        // counted once.
        if (holds(entry.name, keyword) || holds(entry.pinyin, keyword) || holds(entry.english, keyword)) {
            rows += entry.row;
            ++count;
        }
    }
    if (count == 0) {
        // The keyword is already GBK, so it is joined in after the conversions; passing it through
        // utf8ToGbk() would treat its bytes as UTF-8.
        return text::utf8ToGbk(std::string(kHead) +
                               "<title>演示片库</title></head><body>\n<h1>演示片库</h1>\n") +
               "<p>" + text::utf8ToGbk("没有找到") + " \"" + std::string(keyword) +
               "\"</p>\n</body></html>\n";
    }
    // The head states the count, so it is built only after the scan. The rows are GBK already and
    // are left out of the conversion.
    return text::utf8ToGbk(std::string(kHead) + searchHead(count)) + rows +
           text::utf8ToGbk(std::string(kSearchTail));
}

const std::string* OtherPages::detailPage(int id) const {
    for (const Entry& entry : m_entries) {
        // The pointer leads into m_entries and stays valid as long as this object lives.
        if (entry.id == id) return &entry.detailPage;
    }
    return nullptr;
}

}  // namespace lumvar::demo
