/*
 * Builds imitation film-site pages in GBK, close to a requested size, together with the rows or
 * links a correct scrape must cut out of them. Each generator sets one PageWriter over the page's
 * string, and that writer's seeded random numbers make all the varying choices, so the order of
 * calls shapes the page. A row or link is drawn first, written as markup and then kept in the
 * expected list, so both hold the same bytes. Head, side list, related films and footer surround
 * them as text the scrape has to pass over.
 */
#include "bench/scrape/site_pages.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "core/text/codepage.h"
#include "core/site/site_file.h"
#include "core/site/site_markup_writer.h"

namespace lumvar::bench {
namespace {

// The site's fixed words, written here in UTF-8 and turned into GBK once.
struct Words {
    // All these strings hold GBK bytes, the same encoding hanzi() produces, so they can be joined
    // to random names without conversion.
    std::vector<std::string> types;
    std::vector<std::string> resources;
    std::vector<std::string> nav;
    std::vector<std::string> countries;
    std::vector<std::string> infoLabels;
    std::string siteName;
    std::string resultsTitle;
    std::string foundHead;
    std::string foundTail;
    std::string nameHeading;
    std::string typeHeading;
    std::string resourceHeading;
    std::string hotHeading;
    std::string season;
    // Head and tail enclose a number: downloadLink puts the two-digit episode between them.
    std::string episodeHead;
    std::string episodeTail;
    std::string bilingual;
    std::string downloadHeading;
    std::string relatedHeading;
    std::string commentsHeading;
    std::string notice;
    std::string fullColon;
    std::string fullStop;
    std::string fullComma;
    std::string fullSpace;
    std::string bookOpen;
    std::string bookClose;

    // The table is converted on the first call and shared from then on. The constructor is
    // private, so this is the one way to reach it, and the returned reference stays valid until
    // the program ends.
    static const Words& get() {
        static const Words words;
        return words;
    }

private:
    // Converts the words one by one and keeps their order, which matters for lists that are read
    // by position. The literals must reach it as UTF-8.
    static std::vector<std::string> gbkAll(std::initializer_list<std::string_view> utf8) {
        std::vector<std::string> out;
        for (const std::string_view word : utf8) out.push_back(text::utf8ToGbk(word));
        return out;
    }

    // The order within infoLabels is fixed: filmSection chooses the value behind a label by its
    // index, so a label added or moved here needs the same change there. The lists handed to oneOf
    // may be in any order but must not be empty.
    Words()
        : types(gbkAll({"动作片", "喜剧片", "爱情片", "科幻片", "恐怖片", "剧情片", "战争片", "纪录片",
                        "动画片", "国产剧", "港台剧", "日韩剧", "欧美剧", "综艺"})),
          resources(gbkAll({"BD 1080P 中英双字", "HD 720P 国语中字", "DVD 中字", "TC 清晰版",
                            "BD 高清 国粤双语", "HD 1280 韩语中字", "更新至第12集", "全集 完结"})),
          nav(gbkAll({"首页", "最新影片", "经典影片", "国内电影", "欧美电影", "华语电视", "日韩电视",
                      "欧美电视", "最新综艺", "旧版综艺", "动漫资源", "游戏下载", "高分经典", "收藏本站",
                      "留言反馈"})),
          countries(gbkAll({"美国", "中国大陆", "香港", "台湾", "日本", "韩国", "英国", "法国"})),
          infoLabels(gbkAll({"◎译　　名　", "◎片　　名　", "◎年　　代　", "◎产　　地　", "◎类　　别　",
                             "◎语　　言　", "◎字　　幕　", "◎上映日期　", "◎片　　长　", "◎导　　演　",
                             "◎主　　演　"})),
          siteName(text::utf8ToGbk("影视天地")),
          resultsTitle(text::utf8ToGbk("搜索结果")),
          foundHead(text::utf8ToGbk("共找到 ")),
          foundTail(text::utf8ToGbk(" 个相关资源")),
          nameHeading(text::utf8ToGbk("名称")),
          typeHeading(text::utf8ToGbk("类型")),
          resourceHeading(text::utf8ToGbk("资源")),
          hotHeading(text::utf8ToGbk("本周热门")),
          season(text::utf8ToGbk("第二季")),
          episodeHead(text::utf8ToGbk("第")),
          episodeTail(text::utf8ToGbk("集")),
          bilingual(text::utf8ToGbk("中英双字")),
          downloadHeading(text::utf8ToGbk("下载地址")),
          relatedHeading(text::utf8ToGbk("相关影片")),
          commentsHeading(text::utf8ToGbk("网友评论")),
          notice(text::utf8ToGbk("本站资源均由网友收集，仅供学习交流，请在下载后二十四小时内删除。")),
          fullColon(text::utf8ToGbk("：")),
          fullStop(text::utf8ToGbk("。")),
          fullComma(text::utf8ToGbk("，")),
          fullSpace(text::utf8ToGbk("　")),
          bookOpen(text::utf8ToGbk("《")),
          bookClose(text::utf8ToGbk("》")) {}
};

// Script the site puts in every head; the scrapes must run over it.
constexpr std::string_view kHeadScript =
    "<script type=\"text/javascript\">\n"
    "var _hmt = _hmt || [];\n"
    "(function() {\n"
    "  var hm = document.createElement(\"script\");\n"
    "  hm.src = \"/js/stat.js?v=20160610\";\n"
    "  var s = document.getElementsByTagName(\"script\")[0];\n"
    "  s.parentNode.insertBefore(hm, s);\n"
    "})();\n"
    "function setTab(name, cursel, n) {\n"
    "  for (var i = 1; i <= n; i++) {\n"
    "    var menu = document.getElementById(name + i);\n"
    "    var con = document.getElementById(\"con_\" + name + \"_\" + i);\n"
    "    menu.className = i == cursel ? \"hover\" : \"\";\n"
    "    con.style.display = i == cursel ? \"block\" : \"none\";\n"
    "  }\n"
    "}\n"
    "function addFavorite(url, title) {\n"
    "  try { window.external.addFavorite(url, title); }\n"
    "  catch (e) { try { window.sidebar.addPanel(title, url, \"\"); }\n"
    "  catch (e2) { alert(\"Ctrl+D\"); } }\n"
    "}\n"
    "</script>\n";

// The rules name ids and classes that the body uses too, such as searchlist, Zoom and co_content8.
// These words therefore occur in the head before the real elements, and a search for the bare word
// would stop here first.
constexpr std::string_view kStyle =
    "<style type=\"text/css\">\n"
    "body{font:12px/1.8 Tahoma,sans-serif;margin:0;background:#f2f2f2;color:#333}\n"
    "a{color:#0b3b8c;text-decoration:none}a:hover{color:#c00;text-decoration:underline}\n"
    "#header{width:960px;margin:0 auto;height:90px}#header .logo{float:left}\n"
    ".nav{background:#1f5c99;height:32px;line-height:32px}.nav li{float:left;padding:0 9px}\n"
    ".nav a{color:#fff;font-weight:bold}.sidebar{float:right;width:240px}\n"
    "#searchlist ol li{display:inline-block;width:160px}.listhead li{display:inline-block}\n"
    ".co_content8 ul{padding:6px 10px}.downurl li{padding:2px 0;border-bottom:1px dashed #ccc}\n"
    "#Zoom{padding:10px;word-wrap:break-word}.pages a{padding:2px 6px;border:1px solid #ccc}\n"
    "#xinxii,#footer{clear:both;text-align:center;color:#999;padding:8px}\n"
    "</style>\n";

// Carries tags inside a script string. It is written by footer(), after the last row or download
// link, so no expected data follows it.
constexpr std::string_view kFooterScript =
    "<script type=\"text/javascript\">\n"
    "document.write('<div style=\"display:none\"><img src=\"/count.asp?t=' + "
    "new Date().getTime() + '\" width=\"1\" height=\"1\" /></div>');\n"
    "</script>\n";

// Appends page parts to a string it only borrows, which must outlive the writer. One random
// generator serves all the methods, so an added, removed or moved draw changes everything random
// that follows it in the page.
class PageWriter {
public:
    // The seed alone sets the sequence of numbers, so a run can be repeated with the same seed and
    // sizes.
    PageWriter(std::string& out, unsigned seed) : m_out(out), m_random(seed) {}

    // Gives 0 to bound - 1, and bound must be above zero. mt19937's numbers are laid down by the
    // C++ standard and the plain modulo keeps them independent of the library, which
    // uniform_int_distribution does not promise. The slight lean towards low values does not
    // matter here.
    int pick(int bound) { return static_cast<int>(m_random() % static_cast<unsigned>(bound)); }
    // True for the lowest `percent` of 100 values: chance(6) holds for 0 to 5. Zero is never true
    // and 100 always is.
    bool chance(int percent) { return pick(100) < percent; }

    template <typename T>
    const T& oneOf(const std::vector<T>& items) {
        // An empty list would make pick divide by zero. The result refers into the list, so it
        // lives only as long as the list does.
        return items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
    }

    // Mostly GB2312 level-one hanzi; now and then a GBK-only character, whose
    // second byte may be an ASCII letter or digit, as in traditional names.
    void hanzi(std::string& out, int count) {
        for (int i = 0; i < count; ++i) {
            // About 6 in 100 characters take the GBK-only branch, with a lead byte from 0x81 to
            // 0xA0.
            if (chance(6)) {
                out.push_back(static_cast<char>(0x81 + pick(0x20)));
                // The trail byte has two ranges, drawn as one number from 0 to 188. Values 0 to 62
                // give 0x40 to 0x7E, and 63 to 188 give 0x81 to 0xFE, which leaves out 0x7F and
                // 0x80. Since no trail is below 0x40, none can look like a quote, an ampersand or
                // an angle bracket, and names can go into attributes unescaped.
                const int trail = pick(0x3F + 0x7E);
                out.push_back(static_cast<char>(trail < 0x3F ? 0x40 + trail : 0x81 + trail - 0x3F));
            } else {
                // Lead bytes run from 0xB0 to 0xD6 and trail bytes from 0xA1 to 0xFE. The last
                // level-one row, 0xD7, is left out because it is not filled to its end, so each
                // pair drawn here is an assigned character.
                out.push_back(static_cast<char>(0xB0 + pick(0x27)));
                out.push_back(static_cast<char>(0xA1 + pick(0x5E)));
            }
        }
    }
    void hanzi(int count) { hanzi(m_out, count); }

    // Each sentence is 5 to 22 hanzi and one ending. Two of the six draws fall to the default, so
    // a full stop closes about a third of them; the others bring ASCII digits, letters and blanks
    // in between the double-byte text.
    void prose(std::string& out, int sentences) {
        const Words& w = Words::get();
        for (int i = 0; i < sentences; ++i) {
            hanzi(out, 5 + pick(18));
            switch (pick(6)) {
                case 0: out += w.fullComma; break;
                case 1: out += " 1080P "; break;
                case 2: out += " IMDb 7." + std::to_string(pick(10)) + " "; break;
                case 3: out += w.fullSpace; break;
                default: out += w.fullStop; break;
            }
        }
    }
    void prose(int sentences) { prose(m_out, sentences); }

    // A film's name: hanzi, sometimes with a part number, a subtitle or a season.
    std::string filmName() {
        const Words& w = Words::get();
        std::string name;
        // The name starts with 2 to 7 hanzi, so it is never empty. The three additions below are
        // drawn independently and can all occur in one name.
        hanzi(name, 2 + pick(6));
        if (chance(20)) name += std::to_string(2 + pick(4));
        if (chance(25)) {
            name += w.fullColon;
            hanzi(name, 2 + pick(4));
        }
        if (chance(10)) name += w.season;
        return name;
    }

    // Month stays within 1 to 6, so the fixed zero before it is right, and day stops at 28, which
    // exists in each of those months. Month 3 with day 7 gives 2016-03-07, with day 12 it gives
    // 2016-03-12.
    std::string date() {
        const int month = 1 + pick(6);
        const int day = 1 + pick(28);
        return "2016-0" + std::to_string(month) + (day < 10 ? "-0" : "-") + std::to_string(day);
    }

    // Returns the address without an ending: hotList adds a slash, the related films add .html,
    // and search rows keep it bare as the expected detail.
    std::string detailAddress(int id) {
        static constexpr std::array<std::string_view, 6> kSections = {"gndy/dyzz",  "gndy/jddy",  "tv/hytv",
                                                                      "tv/oumeitv", "zongyi2013", "dongman"};
        std::string address = "/html/";
        address += kSections[static_cast<std::size_t>(pick(kSections.size()))];
        // The day is drawn from 10 to 27, so it has two digits without padding. Month 4 and day 15
        // give /20160415/.
        address += "/20160" + std::to_string(1 + pick(6)) + std::to_string(10 + pick(18)) + "/";
        address += std::to_string(id);
        return address;
    }

    // Writes everything from the doctype to the navigation bar and leaves the body open, so it
    // must come first and footer() last. The title is put in as it is, already in GBK.
    void head(std::string_view title) {
        m_out +=
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />\n"
            "<title>";
        m_out += title;
        m_out += " - ";
        m_out += Words::get().siteName;
        m_out += "</title>\n<meta name=\"keywords\" content=\"";
        hanzi(12);
        m_out +=
            "\" />\n<link href=\"/css/main.css\" rel=\"stylesheet\" type=\"text/css\" />\n"
            "<script type=\"text/javascript\" src=\"/js/jquery.min.js\"></script>\n";
        m_out += kStyle;
        m_out += kHeadScript;
        m_out +=
            "</head>\n<body>\n<div id=\"header\"><div class=\"logo\"><a href=\"/\">"
            "<img src=\"/images/logo.gif\" alt=\"";
        m_out += Words::get().siteName;
        m_out +=
            "\" width=\"240\" height=\"80\" /></a></div>\n"
            "<form method=\"post\" action=\"/search.asp\" name=\"searchform\">"
            "<input name=\"keyword\" type=\"text\" size=\"30\" class=\"formhue\" />"
            "<input type=\"submit\" value=\"Search\" /></form></div>\n"
            "<div class=\"nav\"><ul>";
        int section = 0;
        for (const std::string& item : Words::get().nav) {
            // The section number is just the item's position in the list, starting from s0.
            m_out += "<li><a href=\"/html/s" + std::to_string(section++) + "/index.html\">";
            m_out += item;
            m_out += "</a></li>";
        }
        m_out += "</ul></div>\n";
    }

    // A side list of film anchors, with titles, as every page shows.
    void hotList() {
        m_out += "<div class=\"sidebar\"><h3>";
        m_out += Words::get().hotHeading;
        m_out += "</h3><ul>\n";
        for (int i = 0; i < 10; ++i) {
            // The name is kept in a variable because the title attribute and the anchor text must
            // show the same film.
            const std::string name = filmName();
            // The numbers stay between 40000 and 49998, below the 51000 at which search rows
            // start, so a side-list address never equals a row's. None of these anchors is
            // recorded as expected, so a scrape that took one for a row would fail the count
            // check.
            m_out += "<li><a href=\"" + detailAddress(40000 + pick(9999)) + "/\" title=\"" + name + "\">" +
                     name + "</a></li>\n";
        }
        m_out += "</ul></div>\n";
    }

    // Closes body and html. It draws no random numbers, so its bytes are the same on each page.
    void footer() {
        m_out += "<div id=\"footer\">";
        m_out += Words::get().notice;
        m_out += "<br />Copyright 2008-2016 All Rights Reserved</div>\n";
        m_out += kFooterScript;
        m_out += "</body>\n</html>\n";
    }

    std::string& out() { return m_out; }

private:
    std::string& m_out;
    std::mt19937 m_random;
};

// One download link and its title, as the site writes them.
ExpectedLink downloadLink(PageWriter& writer, const std::string& film, int episode, int episodes) {
    const Words& w = Words::get();
    ExpectedLink entry;
    // Episodes below 10 get a leading zero: 7 becomes 07, while 12 stays as it is. The ftp and
    // ed2k links use the same number, even for a film with one link.
    std::string number = std::to_string(episode);
    if (number.size() < 2) number.insert(0, 1, '0');
    // The count for the whole block decides the title's form: with several links each is named by
    // episode, while a single one gets a release-style file name.
    if (episodes > 1) {
        entry.title = film + w.episodeHead + number + w.episodeTail;
    } else {
        entry.title = "[" + w.siteName + "www.example.com]" + film + ".BD.1080p." + w.bilingual + ".mkv";
    }
    // The four link forms are equally likely and drawn anew for each link, so one block can mix
    // them. They differ in length and characters; ftp and ed2k links also carry the film's raw GBK
    // name.
    switch (writer.pick(4)) {
        case 0: {
            static constexpr std::string_view kBase64 =
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            entry.link = "thunder://QUFmdHA6Ly95Z2R5ODp5Z2R5OEB5ZzQ1LmR5ZHl0dC5uZXQ6";
            // The length is drawn once, before the loop starts, and gives 48 to 111 random
            // characters between the fixed head and tail.
            for (int i = 0, n = 48 + writer.pick(64); i < n; ++i) {
                entry.link.push_back(kBase64[static_cast<std::size_t>(writer.pick(64))]);
            }
            entry.link += "WlE=";
            break;
        }
        case 1:
            entry.link = "ftp://d:d@dl.example.net:" + std::to_string(2000 + writer.pick(9000)) + "/[" +
                         w.siteName + "www.example.com]" + film + "." + number + ".mkv";
            break;
        case 2: {
            static constexpr std::string_view kHex = "0123456789ABCDEF";
            // The size field always has nine digits, from 100000000 to 999999999. The 32 hex
            // digits after it have the length of the MD4 hash that ed2k links carry.
            entry.link = "ed2k://|file|" + film + "." + number + ".mp4|" +
                         std::to_string(100000000 + writer.pick(900000000)) + "|";
            for (int i = 0; i < 32; ++i)
                entry.link.push_back(kHex[static_cast<std::size_t>(writer.pick(16))]);
            entry.link += "|/";
            break;
        }
        default: {
            static constexpr std::string_view kHex = "0123456789abcdef";
            entry.link = "magnet:?xt=urn:btih:";
            // Forty hex digits are the length of a SHA-1 info hash in a magnet link.
            for (int i = 0; i < 40; ++i)
                entry.link.push_back(kHex[static_cast<std::size_t>(writer.pick(16))]);
            break;
        }
    }
    return entry;
}

// One film: its information block, one download block, related films.
std::vector<ExpectedLink> filmSection(PageWriter& writer, int sectionNumber) {
    const Words& w = Words::get();
    std::string& out = writer.out();
    const std::string film = writer.filmName();
    out += "<div class=\"co_area2\"><div class=\"title_all\"><h1>";
    out += film;
    out += "</h1></div>\n<div class=\"co_content8\"><ul>" + writer.date() +
           "</ul>\n<div id=\"Zoom\"><span style=\"FONT-SIZE: 12px\"><p>"
           "<img border=\"0\" src=\"http://img.example.com/poster/" +
           std::to_string(sectionNumber) + ".jpg\" alt=\"\" /><br />\n";
    for (std::size_t i = 0; i < w.infoLabels.size(); ++i) {
        out += w.infoLabels[i];
        // The numbers are positions in infoLabels, counted from 0: 2 is the year, 3 the country, 7
        // the release date, 8 the running time and 10 the cast. All other labels get 2 to 7 random
        // hanzi.
        if (i == 2) {
            out += "2016";
        } else if (i == 3) {
            out += writer.oneOf(w.countries);
        } else if (i == 7) {
            out += writer.date();
        } else if (i == 8) {
            out += std::to_string(85 + writer.pick(80)) + " min";
        } else if (i == 10) {
            for (int cast = 0; cast < 8; ++cast) {
                writer.hanzi(out, 2 + writer.pick(2));
                out += " Actor Name<br />\n";
                // Two full-width blanks indent the next cast line under the first, in place of a
                // label.
                out += w.fullSpace;
                out += w.fullSpace;
            }
        } else {
            writer.hanzi(out, 2 + writer.pick(6));
        }
        out += "<br />\n";
    }
    out += "<br />";
    out += w.fullSpace;
    out += w.fullSpace;
    writer.prose(out, 20 + writer.pick(30));
    out += "<br /><br /><img border=\"0\" src=\"http://img.example.com/shot/" +
           std::to_string(sectionNumber) + ".jpg\" alt=\"\" /></p></span>\n<h3>";
    out += w.downloadHeading;
    out += "</h3>\n";
    site::markup::writeBlockStart(out);

    // About 40 in 100 films are series with 8 to 47 links; the rest have 1 to 3. Blocks therefore
    // vary widely in length within one page.
    const int episodes = writer.chance(40) ? 8 + writer.pick(40) : 1 + writer.pick(3);
    std::vector<ExpectedLink> links;
    for (int i = 1; i <= episodes; ++i) {
        ExpectedLink entry = downloadLink(writer, film, i, episodes);
        site::markup::writeLink(out, entry.link, entry.title,
                                "<input type=\"checkbox\" name=\"down_url_list_" + std::to_string(i) +
                                    "\" class=\"down_url\" checked=\"checked\" />");
        // The entry is moved only after writeLink has used its link and title; moving it earlier
        // would write emptied strings.
        links.push_back(std::move(entry));
    }
    site::markup::writeBlockEnd(out, "\"downurl\", " + std::to_string(episodes));
    out += "</div></div>\n";

    out += "<div class=\"co_content8\"><h3>";
    out += w.relatedHeading;
    out += "</h3><ul>\n";
    for (int i = 0; i < 12; ++i) {
        const std::string name = writer.filmName();
        // These anchors look like film links but stand after the block's end and are not returned,
        // so a scrape that collected them would differ from the expected list.
        out += "<li><a href=\"" + writer.detailAddress(30000 + writer.pick(9999)) + ".html\" title=\"" +
               name + "\">" + name + "</a> " + writer.date() + "</li>\n";
    }
    out += "</ul><h3>";
    out += w.commentsHeading;
    out += "</h3>\n";
    for (int i = 0, n = 3 + writer.pick(6); i < n; ++i) {
        out += "<p class=\"comment\">";
        writer.prose(out, 2 + writer.pick(6));
        out += "</p>\n";
    }
    out += "</div></div>\n";
    return links;
}

}  // namespace

namespace {

// The search page, with its list head, entries and region end written by
// `markup` (the built-in's writer, or a definition's).
struct SearchMarkup {
    // Borrowed, so the definition must outlive the searchPage call. Null also means that `order`
    // is not read.
    const site::SiteDefinition* site = nullptr;  // null: the built-in's table
    site::FieldOrder order = site::kFieldsInRowOrder;
};

// Shared by both public search generators; only the list head, the entries and the region end
// depend on `markup`. The names, dates and surrounding text are drawn the same way for both.
GeneratedSearchPage searchPage(const SearchMarkup& markup, std::size_t minBytes, int minRows, unsigned seed) {
    const Words& w = Words::get();
    GeneratedSearchPage page;
    std::string& out = page.html;
    // Reserves for the size target, a guess of 200 bytes per demanded row and the fixed parts, so
    // that the string seldom has to grow and copy itself while the page is written.
    out.reserve(minBytes + (static_cast<std::size_t>(minRows) * 200) + 32 * 1024);
    PageWriter writer(out, seed);
    writer.head(w.resultsTitle);
    out += "<div id=\"main\">\n";
    writer.hotList();
    out += "<div id=\"searchlist\">\n<h2>";
    out += w.foundHead;
    out += "N";
    out += w.foundTail;
    out += "</h2>\n";
    // A definition's region start is copied from the definition itself, so the page holds exactly
    // the text that definition gives.
    if (markup.site == nullptr) {
        site::markup::writeListHead(out, w.nameHeading, w.typeHeading, w.resourceHeading);
    } else {
        out += markup.site->results.region.start;
        out += '\n';
    }

    // Allowance for what follows the rows: paging links, prose and footer. With minBytes 100000
    // the rows stop once the page reaches 97952 bytes. The real tail varies, so the final size is
    // near the target, not equal to it.
    const std::size_t tailBytes = 2048;
    int id = 51000;
    // Both demands must be met, so the larger one decides. If the head alone reaches the size and
    // minRows is 0, the page has no rows.
    while (out.size() + tailBytes < minBytes || static_cast<int>(page.rows.size()) < minRows) {
        ExpectedRow row;
        row.name = writer.filmName();
        row.type = writer.oneOf(w.types);
        row.resource = writer.oneOf(w.resources);
        row.time = writer.date();
        row.detail = writer.detailAddress(id);
        // The step is 1 to 7, so ids rise with gaps and no two rows share a detail address.
        id += 1 + writer.pick(7);
        // The two writers take the fields in different orders: detail comes first for the built-in
        // one and last for a site's. Swapped strings would show up only as differing rows in the
        // check.
        if (markup.site == nullptr) {
            site::markup::writeEntry(out, {row.detail, row.name, row.type, row.resource, row.time});
        } else {
            out += "<li>";
            site::writeSiteEntry(out, *markup.site, {row.name, row.type, row.resource, row.time, row.detail},
                                 markup.order, "</span><span>");
        }
        // Kept last, since the move empties the fields the writers above have read.
        page.rows.push_back(std::move(row));
    }
    out += "<div class=\"pages\">";
    // The paging links come before the region's end, so the scrape meets these anchors after the
    // last row and must not make rows of them.
    for (int i = 1; i <= 10; ++i) {
        out += "<a href=\"/search.asp?page=" + std::to_string(i) + "\">" + std::to_string(i) + "</a> ";
    }
    out += "</div>\n</div>\n</div>\n";
    if (markup.site == nullptr) {
        site::markup::writeRegionEnd(out);
    } else {
        out += markup.site->results.region.end;
    }
    writer.prose(6);
    out += "</div>\n";
    writer.footer();
    return page;
}

}  // namespace

// The default SearchMarkup has no site, which selects the built-in's writer.
GeneratedSearchPage generateSearchPage(std::size_t minBytes, int minRows, unsigned seed) {
    return searchPage(SearchMarkup{}, minBytes, minRows, seed);
}

GeneratedSearchPage generateSiteSearchPage(const site::SiteDefinition& site, const site::FieldOrder& order,
                                           std::size_t minBytes, unsigned seed) {
    // Passes 0 as minRows, so size alone decides the number of rows.
    return searchPage(SearchMarkup{&site, order}, minBytes, 0, seed);
}

// Loads the definition anew on each call. If loading fails, it prints the first error, or just the
// file's name when there is none, and ends the program, so callers always get a usable definition.
site::SiteDefinition otherMarkupSite() {
    site::LoadedSite loaded = site::loadSiteFile(kOtherMarkupSiteFile);
    if (!loaded.site) {
        const site::SiteDiagnostic* error = loaded.firstError();
        std::fprintf(stderr, "%s\n", error != nullptr ? error->text().c_str() : kOtherMarkupSiteFile);
        std::exit(EXIT_FAILURE);
    }
    // Moves the definition out of the local result instead of copying it.
    return *std::move(loaded.site);
}

GeneratedDetailPage generateDetailPage(std::size_t minBytes, unsigned seed) {
    GeneratedDetailPage page;
    std::string& out = page.html;
    out.reserve(minBytes + 64 * 1024);
    PageWriter writer(out, seed);
    // Drawn separately from the sections' names, so the page title need not match any film below.
    std::string title = writer.filmName();
    writer.head(title);
    out += "<div id=\"main\">\n";
    writer.hotList();
    // Whole film sections, as many as land nearest the size.
    const std::size_t tailBytes = 1024;
    int section = 0;
    for (;;) {
        // Remembers where the section starts, so it can be cut off again.
        const std::size_t before = out.size();
        page.blocks.push_back(filmSection(writer, ++section));
        const std::size_t reached = out.size() + tailBytes;
        if (reached < minBytes) continue;
        // Keeps the last section unless leaving it out lands nearer the target. With minBytes
        // 100000 and 95000 before it, reaching 103000 keeps it (3000 over against 5000 short),
        // while 108000 drops it. The first section always stays, so the page has at least one
        // block; for later ones the size before was below minBytes, so the unsigned subtraction
        // cannot wrap.
        if (section > 1 && reached - minBytes > minBytes - (before + tailBytes)) {
            // Text and expected links must be dropped together, or the check would count a block
            // the page lacks. The random numbers already used are not given back, but only the
            // footer follows, and it draws none.
            out.resize(before);
            page.blocks.pop_back();
        }
        break;
    }
    out += "</div>\n";
    writer.footer();
    return page;
}

}  // namespace lumvar::bench
