/*
 * Builds the HTML of a small demo film site once, in the constructor, and serves it from memory.
 * Each catalogue title becomes an Entry holding its search texts, its result row and its detail
 * page; the search page's head and tail, the no-results page and the home page are kept beside
 * them. A search filters the entries, puts the number of hits into the head and joins head, rows
 * and tail. The source text is UTF-8 and the stored bytes are GBK, so keywords must arrive as GBK
 * and no piece may be converted twice.
 */
#include "programs/demo_site/pages.h"

#include "core/site/site_markup_writer.h"
#include "core/text/codepage.h"
#include "core/text/text_ops.h"

namespace lumvar::demo {
namespace {

// Holds the place in the results head until searchPage puts the count there. Being ASCII, it comes
// through the GBK conversion unchanged, so the same bytes can be searched for afterwards.
constexpr std::string_view kCountPlaceholder = "@COUNT@";

// The pages below are UTF-8 and become GBK in the constructor.

constexpr std::string_view kPageStart =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\n";

constexpr std::string_view kStyle =
    "<style>\n"
    "body{font:12px/1.8 \"宋体\",sans-serif;width:960px;margin:0 auto;color:#333}\n"
    "#header{background:#1f5c99;color:#fff;padding:8px 12px}\n"
    "#header a{color:#fff;font-weight:bold;text-decoration:none}\n"
    "ul,ol{list-style:none;margin:0;padding:0}\n"
    ".listhead li,#searchlist ol li{display:inline-block;width:180px}\n"
    ".listhead li:first-child,#searchlist ol li:first-child{width:380px}\n"
    ".downurl li{padding:2px 0;border-bottom:1px dashed #ccc}\n"
    "#xinxii{margin-top:16px;padding:8px;border-top:1px solid #ccc;color:#999}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<div id=\"header\"><a href=\"/\">演示影视站</a> 本站只为演示 Lumvar 而设，片名均为虚构</div>\n";

std::string pageEnd() {
    std::string out;
    site::markup::writeRegionEnd(out);
    return out +
           "声明：本站所有资源均为虚构的演示数据，链接不指向任何真实文件。</div>\n"
           "</body>\n"
           "</html>\n";
}

// Nothing between the list head's "更新时间" and the first entry may look like a
// field marker of an entry, or the first entry would scrape wrong. GBK: the
// list head comes from the markup writer, whose region start is GBK already.
std::string resultsHead() {
    std::string head = text::utf8ToGbk(std::string(kPageStart) + "<title>搜索结果 - 演示影视站</title>\n" +
                                       std::string(kStyle) +
                                       "<div id=\"searchlist\">\n"
                                       "<h2>共找到 " +
                                       std::string(kCountPlaceholder) + " 个相关资源</h2>\n");
    // The headings are converted one by one because the head is GBK by now; running the joined
    // text through utf8ToGbk again would garble it.
    site::markup::writeListHead(head, text::utf8ToGbk("名称"), text::utf8ToGbk("类型"),
                                text::utf8ToGbk("资源"));
    return head;
}

std::string resultsTail() { return "</div>\n" + pageEnd(); }

std::string renderNoResultsPage() {
    return std::string(kPageStart) + "<title>搜索结果 - 演示影视站</title>\n" + std::string(kStyle) +
           "<div id=\"searchlist\">\n"
           "<h2>没有找到相关资源</h2>\n"
           "<p>换个关键词试试，例如片名中的一两个字、拼音或英文片名。</p>\n"
           "</div>\n" +
           pageEnd();
}

std::string resultRow(const Title& title) {
    std::string row;
    site::markup::writeEntry(
        row, {"/movie/" + std::to_string(title.id), title.name, title.kind, title.resource, title.updated});
    return row;
}

std::string downloadBlock(const LinkBlock& block, int number) {
    std::string out = "<h3>" + block.heading + "</h3>\n";
    site::markup::writeBlockStart(out);
    for (const DownloadLink& link : block.links) {
        site::markup::writeLink(out, link.url, link.title);
    }
    // The script arguments are a quoted name and the block's number, so a second block whose
    // scriptName is x gives "x",2.
    site::markup::writeBlockEnd(out, "\"" + block.scriptName + "\"," + std::to_string(number));
    return out;
}

std::string renderDetailPage(const Title& title) {
    std::string out = std::string(kPageStart) + "<title>" + title.name + "下载 - 演示影视站</title>\n" +
                      std::string(kStyle) + "<div id=\"detail\">\n<h1>" + title.name + "</h1>\n" +
                      "<ul class=\"info\"><li>又名：" + title.english + "</li><li>类型：" + title.kind +
                      "</li><li>资源：" + title.resource + "</li><li>更新时间：" + title.updated +
                      "</li></ul>\n";
    int number = 1;
    for (const LinkBlock& block : title.blocks) {
        out += downloadBlock(block, number++);
    }
    return out + "</div>\n" + pageEnd();
}

std::string renderHomePage() {
    return std::string(kPageStart) + "<title>Lumvar 下载</title>\n" + std::string(kStyle) +
           "<h1>Lumvar 新版本下载</h1>\n"
           "<p>这是演示站里的作者主页。真正的安装中，这里提供新版本的下载。</p>\n"
           "<p>演示站没有安装包：重新构建 Lumvar，或不带 --version-date 启动演示站即可。</p>\n" +
           pageEnd();
}

bool holds(std::string_view text, std::string_view keyword) {
    // The empty test comes first so that an empty keyword matches no title, whatever containsText
    // makes of one.
    return !keyword.empty() && text::containsText(text, keyword, text::LetterCase::Ignore);
}

}  // namespace

DemoPages::DemoPages()
    : m_resultsHead(resultsHead()),
      m_resultsTail(text::utf8ToGbk(resultsTail())),
      m_noResultsPage(text::utf8ToGbk(renderNoResultsPage())),
      m_homePage(text::utf8ToGbk(renderHomePage())) {
    // The pinyin and English titles go in unconverted because they are ASCII, which has the same
    // bytes in GBK. The row and the detail page are rendered from the UTF-8 title and converted as
    // a whole.
    for (const Title& title : makeCatalogue()) {
        m_entries.push_back(Entry{title.id, text::utf8ToGbk(title.name), title.pinyin, title.english,
                                  text::utf8ToGbk(resultRow(title)),
                                  text::utf8ToGbk(renderDetailPage(title))});
    }
}

bool DemoPages::Entry::matches(std::string_view keyword) const {
    return holds(name, keyword) || holds(pinyin, keyword) || holds(english, keyword);
}

std::vector<int> DemoPages::findTitles(std::string_view keyword) const {
    std::vector<int> ids;
    for (const Entry& entry : m_entries) {
        if (entry.matches(keyword)) ids.push_back(entry.id);
    }
    return ids;
}

std::string DemoPages::searchPage(std::string_view keyword) const {
    std::string rows;
    int count = 0;
    for (const Entry& entry : m_entries) {
        if (entry.matches(keyword)) {
            rows += entry.row;
            ++count;
        }
    }
    if (count == 0) return m_noResultsPage;

    std::string page = m_resultsHead;
    // Only the copied head is searched, before the rows are joined to it, so no title text can be
    // taken for the placeholder. With 12 hits "@COUNT@" becomes "12". The head must keep the
    // placeholder: without it find gives npos and replace throws.
    page.replace(page.find(kCountPlaceholder), kCountPlaceholder.size(), std::to_string(count));
    return page + rows + m_resultsTail;
}

// The pointer leads into m_entries, which only the constructor fills, so it must not be used after
// the DemoPages object is gone.
const std::string* DemoPages::detailPage(int id) const {
    for (const Entry& entry : m_entries) {
        if (entry.id == id) return &entry.detailPage;
    }
    return nullptr;
}

}  // namespace lumvar::demo
