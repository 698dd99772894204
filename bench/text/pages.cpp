/*
 * Builds synthetic GBK pages by appending fixed markup and seeded random text to one string. Both
 * makers write a head, then whole sections while the size is below minBytes, then a tail, so a
 * page overshoots by part of a section plus the tail. The randomness of a page comes from a single
 * PageWriter, which makes the order of calls part of the output: adding, dropping or swapping one
 * draw changes the random text after it.
 */
#include "pages.h"

#include <random>
#include <string_view>

namespace lumvar::bench {

namespace {

class PageWriter {
public:
    explicit PageWriter(unsigned seed) : m_random(seed) {}

    // Level-one hanzi of GB2312: lead 0xB0..0xD7, trail 0xA1..0xFE.
    void hanzi(std::string& out, int count) {
        for (int i = 0; i < count; ++i) {
            // pick(0x28) gives 0 to 39, so the lead byte ends at 0xD7; pick(0x5E) gives 0 to 93,
            // so the trail byte ends at 0xFE. Separate statements fix which byte is drawn first.
            out.push_back(static_cast<char>(0xB0 + pick(0x28)));
            out.push_back(static_cast<char>(0xA1 + pick(0x5E)));
        }
    }

    // Prose: runs of hanzi broken by full-width punctuation and some ASCII.
    void prose(std::string& out, int sentences) {
        for (int i = 0; i < sentences; ++i) {
            hanzi(out, 6 + pick(20));
            switch (pick(4)) {
            case 0:
                out += "\xA3\xAC";  // full-width comma
                break;
            case 1:
                out += " 1080P ";
                break;
            case 2:
                out += "\xA1\xA3";  // ideographic full stop
                break;
            default:
                out += "\xA1\xA1";  // full-width space
                break;
            }
        }
    }

    void thunderLink(std::string& out) {
        static constexpr std::string_view kBase64 =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        out += "thunder://QUFmdHA6Ly95Z2R5ODp5Z2R5OEB5ZzQ1LmR5ZHl0dC5uZXQ6";
        // The length, 40 to 79, is drawn once in the initializer; a draw in the loop condition
        // would move the bound on each pass.
        for (int i = 0, n = 40 + pick(40); i < n; ++i) {
            out.push_back(kBase64[static_cast<std::size_t>(pick(64))]);
        }
        out += "WlE=";
    }

    // Gives 0 to bound - 1; bound must be positive, as zero would divide by zero. The standard
    // fixes the numbers of mt19937 but not those of its distributions, so the plain remainder
    // keeps pages equal across standard libraries.
    int pick(int bound) { return static_cast<int>(m_random() % static_cast<unsigned>(bound)); }

private:
    std::mt19937 m_random;
};

}  // namespace

DetailPage makeDetailPage(std::size_t minBytes, unsigned seed) {
    PageWriter writer(seed);
    DetailPage page;
    std::string& out = page.html;
    // The extra 64 KiB leaves room for the last section and the tail, so the appends need no
    // reallocation.
    out.reserve(minBytes + 64 * 1024);
    out += "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\">\n"
           "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />"
           "<title>";
    writer.hanzi(out, 12);
    out += "</title><link href=\"/css/style.css\" rel=\"stylesheet\" type=\"text/css\" />"
           "</head>\n<body><div id=\"header\"><ul class=\"nav\">";
    for (int i = 0; i < 12; ++i) {
        out += "<li><a href=\"/list/" + std::to_string(i) + "/\">";
        writer.hanzi(out, 2);
        out += "</a></li>";
    }
    out += "</ul></div>\n";

    // When the head alone reaches minBytes, no section is written and both counts stay 0.
    while (out.size() < minBytes) {
        out += "<div class=\"jianjie\"><p>";
        writer.prose(out, 8 + writer.pick(16));
        out += "</p></div>\n<div class=\"downlist\"><h3>";
        writer.hanzi(out, 4);
        out += "</h3>\n<ul class=\"downurl\">\n";
        // 3 to 30 links, kept in a constant because the loop, the echoDown call and the link count
        // must agree.
        const int links = 3 + writer.pick(28);
        for (int i = 1; i <= links; ++i) {
            // Built apart because it is written twice, as attribute and as anchor text, and a
            // second draw would differ.
            std::string title;
            writer.hanzi(title, 3 + writer.pick(8));
            // The number is joined as a separate string: a digit typed straight after \xDA would
            // be read as part of the hex escape.
            title += "\xB5\xDA" + std::to_string(i) + "\xBC\xAF";  // 第 i 集
            out += "<li><input type=\"checkbox\" name=\"down_url_list_" + std::to_string(i) +
                   "\" class=\"down_url\" /><a href=\"";
            writer.thunderLink(out);
            out += "\" title=\"" + title + "\" target=\"_blank\">" + title + "</a></li>\n";
        }
        out += "</ul>\n<script>echoDown(\"downurl\", " + std::to_string(links) +
               ");</script>\n</div>\n";
        ++page.blocks;
        page.links += links;
    }
    out += "<div id=\"footer\">";
    writer.prose(out, 3);
    out += "</div></body></html>\n";
    return page;
}

SearchResultPage makeSearchPage(std::size_t minBytes, unsigned seed) {
    PageWriter writer(seed);
    SearchResultPage page;
    std::string& out = page.html;
    out.reserve(minBytes + 64 * 1024);
    out += "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />"
           "</head>\n<body><div class=\"search\"><table><tr><td>";
    writer.hanzi(out, 2);  // name, type, resource headings
    out += "</td><td>";
    writer.hanzi(out, 2);
    out += "</td><td>\xB8\xFC\xD0\xC2\xCA\xB1\xBC\xE4</td></tr></table>\n<ul>";  // 更新时间
    while (out.size() < minBytes) {
        // The rising number keeps every entry's address distinct even when the random day digit
        // repeats.
        const int id = 10000 + page.entries;
        out += "<ol><li><a href=\"/html/gndy/dyzz/2016060" + std::to_string(1 + writer.pick(9)) +
               "/" + std::to_string(id) + "/\">";
        writer.hanzi(out, 4 + writer.pick(12));
        out += "</a><b>";
        writer.hanzi(out, 2);
        out += "</b><span>";
        out += writer.pick(2) == 0 ? "BD 1080P" : "HD \xB9\xFA\xD3\xEF";  // HD 国语
        out += "</span><strong>2016-06-0" + std::to_string(1 + writer.pick(9)) +
               "</strong></li>\n</ol>\n";
        ++page.entries;
    }
    out += "</ul></div><div id=\"xinxii\">";
    writer.prose(out, 3);
    out += "</div></body></html>\n";
    return page;
}

}  // namespace lumvar::bench
