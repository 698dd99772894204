// The demo film site's catalogue: a few dozen invented titles with their
// download blocks.
//
// Every text here is UTF-8, as typed in the source; the site converts the pages
// built from it to GBK once at start (pages.h). The one exception is inside
// thunder:// links, whose Base64 payload wraps the GBK bytes of an ftp:// address,
// as such links do on real GBK pages, and the wrapper links of the titles whose
// id is a multiple of 5 (thunder://, flashget:// and qqdl:// around http, ftp
// and magnet addresses on 127.0.0.1; the http one's file name in GBK). The catalogue is the same on every
// call: links, hashes and sizes are derived from the title, never from a clock or a random source.
#pragma once

#include <string>
#include <vector>

namespace lumvar::demo {

struct DownloadLink {
    std::string title;  // shown in the anchor's title attribute and as its text
    std::string url;    // thunder://, flashget://, qqdl://, magnet:?xt=urn:btih:,
                        // ed2k://|file|...|/ or ftp://
};

struct LinkBlock {
    std::string heading;     // e.g. "迅雷下载"
    std::string scriptName;  // the first argument of the block's echoDown() call
    std::vector<DownloadLink> links;
};

struct Title {
    int id = 0;                     // detail page at /movie/<id>/
    std::string name;               // Chinese title, e.g. "长安夜雨"
    std::string pinyin;             // ASCII, no spaces, e.g. "changanyeyu"
    std::string english;            // ASCII, e.g. "Night Rain over Chang'an"
    std::string kind;               // "电影", "电视剧", "动漫" or "综艺"
    std::string resource;           // e.g. "HD1080P国语中字"
    std::string updated;            // "YYYY-MM-DD"
    int episodes = 0;               // 0 for a single film
    std::vector<LinkBlock> blocks;  // at least two
};

// The whole catalogue in a fixed order (the order of search results).
[[nodiscard]] std::vector<Title> makeCatalogue();

}  // namespace lumvar::demo
