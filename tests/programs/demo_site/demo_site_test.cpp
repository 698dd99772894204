// The demo site over real loopback connections: what each address serves and
// that its pages scrape, by the program's own scraping rules, to the rows and
// links a user should see.

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "core/site/detail_rules.h"
#include "core/handoff/real_address.h"
#include "core/site/search_rules.h"
#include "core/text/codepage.h"
#include "core/text/gbk_literals.h"
#include "core/text/text_ops.h"
#include "programs/demo_site/catalogue.h"
#include "programs/demo_site/demo_site.h"

namespace lumvar::demo {
namespace {

using namespace std::chrono_literals;

struct Reply {
    int status = 0;  // 0: no reply at all
    std::string body;
    std::string contentType;
};

Reply fetch(int port, const std::string& path, bool post = false) {
    httplib::Client client(kLoopbackHost, port);
    client.set_read_timeout(10, 0);
    const httplib::Result result =
        post ? client.Post(path.c_str(), "", "application/x-www-form-urlencoded") : client.Get(path.c_str());
    if (!result) return {};
    return {result->status, result->body, result->get_header_value("Content-Type")};
}

// The keyword as the program sends it: GBK bytes, percent-encoded but for
// - . 0-9 A-Z a-z.
Reply search(const DemoSite& site, std::string_view keywordUtf8) {
    return fetch(site.makerPort(),
                 "/search.asp?keyword=" + text::urlEncode(text::utf8ToGbk(keywordUtf8), true), true);
}

// The result rows as the search scrapes them, one row as
// "detail address|name|type|resource|update time" in UTF-8.
std::vector<std::string> scrapeResultRows(std::string_view page) {
    std::vector<std::string> rows;
    for (const site::SearchRow& row : site::scrapeSearchPage(page).rows) {
        rows.push_back(text::gbkToUtf8(row.detail) + "|" + text::gbkToUtf8(row.name) + "|" +
                       text::gbkToUtf8(row.type) + "|" + text::gbkToUtf8(row.resource) + "|" +
                       text::gbkToUtf8(row.time));
    }
    return rows;
}

struct ScrapedBlock {
    text::TextList titles;  // GBK, as they stand in the page
    text::TextList links;
};

// The download blocks as the link window scrapes them.
std::vector<ScrapedBlock> scrapeDownloadBlocks(std::string_view page) {
    std::vector<ScrapedBlock> scraped;
    for (const lumvar::site::DownloadBlock& block : site::scrapeDetailPage(page)) {
        ScrapedBlock b;
        for (const site::LinkEntry& entry : block.links) {
            b.titles.push_back(entry.title);
            b.links.push_back(entry.link);
        }
        scraped.push_back(std::move(b));
    }
    return scraped;
}

bool isUpperHex(std::string_view text) {
    return text.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

TEST(DemoSiteTest, SettingsFileHoldsThisSitesSearchAddress) {
    const DemoSite site;
    const Reply reply = fetch(site.makerPort(), "/tulvex/dizhi.html");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "http://127.0.0.1:" + std::to_string(site.makerPort()) + "/search.asp?keyword=");
    EXPECT_EQ(site.searchBaseUrl(), reply.body);
}

TEST(DemoSiteTest, VersionFileServesTheGivenTextAsItIs) {
    struct Case {
        const char* name;
        std::optional<std::string> versionDate;
        std::string expected;
    };
    const Case cases[] = {
        {"default is the build date", std::nullopt, "20160610"},
        {"another date", "20170101", "20170101"},
        {"seven bytes", "2016061", "2016061"},
        {"date and CRLF", "20160610\r\n", "20160610\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoSiteOptions options;
        if (c.versionDate) options.versionDate = *c.versionDate;
        const DemoSite site(options);
        const Reply reply = fetch(site.updatePort(), "/soft/tulvex/version.html");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, c.expected);
        // The update server is a host of its own: the maker's port does not serve it.
        EXPECT_EQ(fetch(site.makerPort(), "/soft/tulvex/version.html").status, 404);
    }
}

TEST(DemoSiteTest, HomePageIsGbkHtml) {
    const DemoSite site;
    const Reply reply = fetch(site.makerPort(), "/");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, "text/html; charset=gb2312");
    EXPECT_NE(reply.body.find(text::utf8ToGbk("新版本下载")), std::string::npos);
}

TEST(DemoSiteTest, SearchListsEveryMatchingTitleInTheScrapedMarkup) {
    struct Case {
        const char* name;
        const char* keyword;  // UTF-8; sent as GBK
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"Chinese keyword",
         "星河",
         {"/movie/12|星河守望者|电影|HD1080P国语中字|2016-06-08",
          "/movie/13|星河守望者2|电影|HD720P国语中字|2016-06-09"}},
        {"Chinese keyword inside the names",
         "侦探",
         {"/movie/72|夜行侦探社|电视剧|HD国语中字 全20集|2016-05-09",
          "/movie/86|熊猫侦探|动漫|720P国语 全26集|2016-02-14"}},
        {"English title, lower case",
         "night",
         {"/movie/15|长安夜雨|电视剧|HD国语中字 全40集|2016-05-21",
          "/movie/16|长安夜雨第二季|电视剧|更新至第12集|2016-06-07",
          "/movie/72|夜行侦探社|电视剧|HD国语中字 全20集|2016-05-09"}},
        {"English title, upper case",
         "STARWATCH",
         {"/movie/12|星河守望者|电影|HD1080P国语中字|2016-06-08",
          "/movie/13|星河守望者2|电影|HD720P国语中字|2016-06-09"}},
        {"pinyin",
         "changan",
         {"/movie/15|长安夜雨|电视剧|HD国语中字 全40集|2016-05-21",
          "/movie/16|长安夜雨第二季|电视剧|更新至第12集|2016-06-07"}},
        {"whole name", "月光旅店", {"/movie/40|月光旅店|电影|BD1080P国语中字|2016-05-02"}},
    };
    const DemoSite site;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = search(site, c.keyword);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.contentType, "text/html; charset=gb2312");
        EXPECT_TRUE(site::scrapeSearchPage(reply.body).found);
        EXPECT_EQ(scrapeResultRows(reply.body), c.rows);
        // The count heading says the same number.
        EXPECT_NE(reply.body.find(text::utf8ToGbk("共找到 " + std::to_string(c.rows.size()) + " 个")),
                  std::string::npos);
    }
}

TEST(DemoSiteTest, ResultRegionEndsAtTheFooterAfterTheLastEntry) {
    const DemoSite site;
    // 星河 is D0 C7 BA D3 in GBK.
    const std::string page = fetch(site.makerPort(), "/search.asp?keyword=%D0%C7%BA%D3", true).body;
    const auto start = page.find(text::gbk::kUpdateTimeMarker);
    const auto end = page.find("<div id=\"xinxii\">");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    ASSERT_LT(start, end);
    const std::string_view region = std::string_view(page).substr(start, end - start);
    EXPECT_EQ(text::splitText(region, "</ol>").size(), 3u);
    // Nothing between the heading and the first entry looks like a field marker.
    const std::string_view lead = region.substr(0, region.find("<ol>"));
    for (const char* marker : {"/\">", "<a href=\"", "<b>", "<span>", "<strong>", "</ol>"}) {
        SCOPED_TRACE(marker);
        EXPECT_EQ(lead.find(marker), std::string_view::npos);
    }
    // Only one "更新时间", so the region starts where the list does.
    EXPECT_EQ(page.find(text::gbk::kUpdateTimeMarker, start + 1), std::string::npos);
}

TEST(DemoSiteTest, SearchWithoutMatchGivesAPageWithoutTheResultMarker) {
    struct Case {
        const char* name;
        std::string target;
    };
    const Case cases[] = {
        {"unknown ASCII word", "/search.asp?keyword=zzzz"},
        {"unknown Chinese word",
         "/search.asp?keyword=" + text::urlEncode(text::utf8ToGbk("不存在的片"), true)},
        // 0xC7 0xBA is "呛": in no name, though 星河 (D0 C7 BA D3) holds those
        // bytes across its two characters.
        {"bytes across a character boundary", "/search.asp?keyword=%C7%BA"},
        {"the marker itself", "/search.asp?keyword=" + text::urlEncode(text::gbk::kUpdateTimeMarker, true)},
        {"empty keyword", "/search.asp?keyword="},
        {"no keyword at all", "/search.asp"},
    };
    const DemoSite site;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = fetch(site.makerPort(), c.target, true);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.contentType, "text/html; charset=gb2312");
        EXPECT_EQ(reply.body.find(text::gbk::kUpdateTimeMarker), std::string::npos);
        EXPECT_FALSE(site::scrapeSearchPage(reply.body).found);
        EXPECT_NE(reply.body.find(text::utf8ToGbk("没有找到相关资源")), std::string::npos);
    }
}

TEST(DemoSiteTest, SearchCountCountsSearchRequestsOnly) {
    const DemoSite site;
    EXPECT_EQ(site.searchCount(), 0);
    fetch(site.makerPort(), "/tulvex/dizhi.html");
    fetch(site.makerPort(), "/movie/12/");
    EXPECT_EQ(site.searchCount(), 0);
    search(site, "night");
    search(site, "");
    EXPECT_EQ(site.searchCount(), 2);
}

TEST(DemoSiteTest, FilmDetailPageHasOneLinkOfEachKindPerBlock) {
    const DemoSite site;
    const std::string name = text::utf8ToGbk("星河守望者.HD1080P国语中字.mp4");
    for (const char* path : {"/movie/12/", "/movie/12"}) {
        SCOPED_TRACE(path);
        const Reply reply = fetch(site.makerPort(), path);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.contentType, "text/html; charset=gb2312");
        const std::vector<ScrapedBlock> blocks = scrapeDownloadBlocks(reply.body);
        ASSERT_EQ(blocks.size(), 4u);
        for (const ScrapedBlock& block : blocks) {
            EXPECT_EQ(block.titles, text::TextList{name});
            ASSERT_EQ(block.links.size(), 1u);
        }
        // "AA" + the ftp address in GBK + "ZZ", in Base64 (worked out with Python).
        EXPECT_EQ(blocks[0].links[0],
                  "thunder://QUFmdHA6Ly9kZW1vOmRlbW9AZnRwLmx1bXZhci1kZW1vLWZpbGVzLWxpdmUtbm93aGVyZS"
                  "1hLWxhYmVsLXRoaXMtbG9uZy1pcy1uZXZlci1sb29rZWQtdXAuaW52YWxpZDoyMS/Qx7rT"
                  "ytjN+9XfLkhEMTA4MFC5+tPv1tDX1i5tcDRaWg==");

        const std::string& magnet = blocks[1].links[0];
        const std::string_view magnetHead = "magnet:?xt=urn:btih:";
        ASSERT_EQ(magnet.size(), magnetHead.size() + 40 + std::string_view("&dn=xingheshouwangzhe").size());
        EXPECT_EQ(magnet.substr(0, magnetHead.size()), magnetHead);
        EXPECT_TRUE(isUpperHex(std::string_view(magnet).substr(magnetHead.size(), 40))) << magnet;
        EXPECT_EQ(magnet.substr(magnetHead.size() + 40), "&dn=xingheshouwangzhe");

        // ed2k://|file|NAME|SIZE|HASH|/
        const text::TextList ed2k = text::splitText(blocks[2].links[0], "|");
        ASSERT_EQ(ed2k.size(), 6u);
        EXPECT_EQ(ed2k[0], "ed2k://");
        EXPECT_EQ(ed2k[1], "file");
        EXPECT_EQ(ed2k[2], name);
        EXPECT_FALSE(ed2k[3].empty());
        EXPECT_EQ(ed2k[3].find_first_not_of("0123456789"), std::string::npos) << ed2k[3];
        EXPECT_EQ(ed2k[4].size(), 32u);
        EXPECT_TRUE(isUpperHex(ed2k[4])) << ed2k[4];
        EXPECT_EQ(ed2k[5], "/");

        EXPECT_EQ(
            blocks[3].links[0],
            "ftp://"
            "demo:demo@ftp.lumvar-demo-files-live-nowhere-a-label-this-long-is-never-looked-up.invalid:21/" +
                name);
    }
}

TEST(DemoSiteTest, SeriesDetailPageListsEveryEpisode) {
    const DemoSite site;
    const Reply reply = fetch(site.makerPort(), "/movie/16/");
    ASSERT_EQ(reply.status, 200);
    const std::vector<ScrapedBlock> blocks = scrapeDownloadBlocks(reply.body);
    // Thunder and ed2k per episode, the magnet as one pack; no ftp block for this title.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].titles.size(), 12u);
    EXPECT_EQ(blocks[0].links.size(), 12u);
    EXPECT_EQ(blocks[0].titles.front(), text::utf8ToGbk("长安夜雨第二季第01集.mp4"));
    EXPECT_EQ(blocks[0].titles.back(), text::utf8ToGbk("长安夜雨第二季第12集.mp4"));
    EXPECT_EQ(blocks[1].titles, text::TextList{text::utf8ToGbk("长安夜雨第二季全12集打包")});
    EXPECT_EQ(blocks[1].links.size(), 1u);
    EXPECT_EQ(blocks[2].titles, blocks[0].titles);
    EXPECT_EQ(blocks[2].links.size(), 12u);
    EXPECT_EQ(
        blocks[2].links[4].rfind("ed2k://|file|" + text::utf8ToGbk("长安夜雨第二季第05集.mp4") + "|", 0), 0u)
        << blocks[2].links[4];
}

// The address a wrapper link carries, read with the program's own decoder
// (tested on its own in tests/core/handoff), or "" when it does not decode.
std::string unwrap(std::string_view link) {
    const handoff::RealAddress real = handoff::realAddressOf(link);
    return real.kind == handoff::RealAddress::Kind::Decoded ? real.address : std::string();
}

// Every fifth title ends with a block of one thunder://, one flashget:// and
// one qqdl:// link, around an http address (its file name in GBK), an ftp
// address and a magnet, all on 127.0.0.1; which form carries the GBK address
// turns from title to title.
TEST(DemoSiteTest, MirrorBlocksWrapLoopbackAddressesInAllThreeForms) {
    const DemoSite site;
    struct Case {
        int id;
        const char* file;
        std::string pinyin;
        std::string_view gbkWrappedBy;
    };
    const Case cases[] = {
        {15, "长安夜雨第01集.mp4", "changanyeyu", "thunder://"},
        {35, "铁骑长歌第01集.mp4", "tieqichangge", "qqdl://"},
        {40, "月光旅店.BD1080P国语中字.mp4", "yueguanglvdian", "flashget://"},
    };
    const std::string_view magnetHead = "magnet:?xt=urn:btih:";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Reply reply = fetch(site.makerPort(), "/movie/" + std::to_string(c.id) + "/");
        ASSERT_EQ(reply.status, 200);
        const std::vector<ScrapedBlock> blocks = scrapeDownloadBlocks(reply.body);
        ASSERT_FALSE(blocks.empty());
        const text::TextList& links = blocks.back().links;
        ASSERT_EQ(links.size(), 3u);
        EXPECT_TRUE(links[0].starts_with("thunder://")) << links[0];
        EXPECT_TRUE(links[1].starts_with("flashget://")) << links[1];
        EXPECT_TRUE(links[1].ends_with("&demo")) << links[1];
        EXPECT_TRUE(links[2].starts_with("qqdl://")) << links[2];
        int http = 0;
        int ftp = 0;
        int magnet = 0;
        for (const std::string& link : links) {
            SCOPED_TRACE(link);
            const std::string address = unwrap(link);
            if (address.starts_with("http://")) {
                ++http;
                EXPECT_EQ(address, "http://127.0.0.1/demo/" + text::utf8ToGbk(c.file));
                EXPECT_TRUE(link.starts_with(c.gbkWrappedBy));
            } else if (address.starts_with("ftp://")) {
                ++ftp;
                EXPECT_EQ(address, "ftp://127.0.0.1/demo/" + c.pinyin + ".mp4");
            } else {
                ++magnet;
                ASSERT_TRUE(address.starts_with(magnetHead)) << address;
                EXPECT_TRUE(isUpperHex(std::string_view(address).substr(magnetHead.size(), 40)));
                EXPECT_EQ(address.substr(magnetHead.size() + 40),
                          "&dn=" + c.pinyin + "&tr=http://127.0.0.1/announce");
            }
        }
        EXPECT_EQ(http, 1);
        EXPECT_EQ(ftp, 1);
        EXPECT_EQ(magnet, 1);
    }
}

// Every title is found by its own name and its page gives back exactly the
// catalogue's blocks: a stray quote or marker in any text would break one.
TEST(DemoSiteTest, EveryTitleIsFoundAndItsPageScrapesToItsCatalogueLinks) {
    const DemoSite site;
    const std::vector<Title> catalogue = makeCatalogue();
    ASSERT_GE(catalogue.size(), 24u);
    for (const Title& title : catalogue) {
        SCOPED_TRACE(title.id);
        const std::vector<std::string> rows = scrapeResultRows(search(site, title.name).body);
        const std::string row = "/movie/" + std::to_string(title.id) + "|" + title.name + "|" + title.kind +
                                "|" + title.resource + "|" + title.updated;
        EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end());

        const Reply reply = fetch(site.makerPort(), "/movie/" + std::to_string(title.id) + "/");
        ASSERT_EQ(reply.status, 200);
        const std::vector<ScrapedBlock> blocks = scrapeDownloadBlocks(reply.body);
        ASSERT_EQ(blocks.size(), title.blocks.size());
        EXPECT_GE(blocks.size(), 2u);
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            text::TextList titles;
            text::TextList links;
            for (const DownloadLink& link : title.blocks[b].links) {
                titles.push_back(text::utf8ToGbk(link.title));
                links.push_back(text::utf8ToGbk(link.url));
            }
            EXPECT_FALSE(titles.empty());
            EXPECT_EQ(blocks[b].titles, titles);
            // thunder:// holds Base64 only, so converting it changes nothing.
            EXPECT_EQ(blocks[b].links, links);
        }
    }
}

TEST(DemoSiteTest, UnknownDetailPageIsNotFound) {
    const DemoSite site;
    for (const char* path :
         {"/movie/9999/", "/movie/0", "/movie/99999999999999999999/", "/movie/abc/", "/movie/"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fetch(site.makerPort(), path).status, 404);
    }
}

TEST(DemoSiteTest, SearchDelayHoldsTheAnswerBack) {
    DemoSiteOptions options;
    options.searchDelayMs = 300;
    const DemoSite site(options);
    const auto started = std::chrono::steady_clock::now();
    const Reply reply = search(site, "night");
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    EXPECT_EQ(scrapeResultRows(reply.body).size(), 3u);
}

// Shutting down ends a search that waits out its delay instead of sitting
// through it: the site is gone, and the client has its answer (or its closed
// connection), long before the ten-minute delay or the client's own 10 s
// read time-out could end the wait.
TEST(DemoSiteTest, DestroyingTheSiteCutsASearchDelayShort) {
    DemoSiteOptions options;
    options.searchDelayMs = 600'000;
    std::thread client;
    std::chrono::steady_clock::time_point destroying;
    {
        const DemoSite site(options);
        client = std::thread([port = site.makerPort()] { fetch(port, "/search.asp?keyword=night", true); });
        while (site.searchCount() == 0) std::this_thread::sleep_for(5ms);
        destroying = std::chrono::steady_clock::now();
    }
    client.join();
    EXPECT_LT(std::chrono::steady_clock::now() - destroying, 30s);
}

TEST(DemoSiteTest, TakenPortIsReportedAndFreePortsDiffer) {
    const DemoSite first;
    const DemoSite second;
    EXPECT_NE(first.makerPort(), second.makerPort());
    EXPECT_NE(first.makerPort(), first.updatePort());
    EXPECT_THROW({ const DemoSite taken({}, first.makerPort(), 0); }, std::runtime_error);
    EXPECT_THROW({ const DemoSite taken({}, 0, first.updatePort()); }, std::runtime_error);
}

// A failed start lets go of the port it had already bound.
TEST(DemoSiteTest, FailedStartFreesTheMakerPort) {
    const DemoSite holder;
    int freed = 0;
    {
        const DemoSite probe;
        freed = probe.makerPort();
    }
    EXPECT_THROW({ const DemoSite taken({}, freed, holder.updatePort()); }, std::runtime_error);
    const DemoSite again({}, freed, 0);
    EXPECT_EQ(again.makerPort(), freed);
}

}  // namespace
}  // namespace lumvar::demo
