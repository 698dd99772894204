// A film site of the two-page shape, as data: where it lives, how a keyword is
// sent, and the markers both pages are cut at. The built-in site is one such
// definition (builtInSite(), from site_markup.h); others come from files
// (site_file.h). No Qt.
//
// Every marker and text below is held as the core keeps texts: GBK bytes. A
// site's pages in another encoding are converted to GBK on arrival, so one
// set of scraping rules serves every site (see docs/sites.md).
//
// The rules are the built-in site's (site_markup.h), with the markers taken
// from here:
//   search page  found when the page holds results.region.start (letter case
//                significant); the region runs from there to the next
//                results.region.end (either letter case), trimmed; it splits
//                at every results.entryEnd into entries, the text after the
//                last one being no entry; each field is the text between the
//                first start marker of the entry and the next end marker.
//   detail page  blocks between links.block's markers; in each, titles and
//                links between their markers (either letter case, trimmed);
//                title j pairs with link j.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumvar::site {

// The encoding a site writes its pages in and reads its keywords in.
enum class Encoding { Gbk, Gb18030, Utf8 };

enum class Method { Get, Post };

// A piece of text between two markers.
struct Between {
    std::string start;
    std::string end;

    friend bool operator==(const Between&, const Between&) = default;
};

// The fields of a search entry, in the order of SearchRow's members.
enum class Field : std::size_t { Name, Type, Resource, Time, Detail };
inline constexpr std::size_t kFieldCount = 5;

// How a keyword reaches the site. In `address` and `body`, "{site}" stands
// for the site address in use (addresses' first that answers) and
// "{keyword}" for the keyword in the site's encoding, percent-encoded
// ('-', '.', letters and digits kept, a space as %20). "{keyword}" stands
// exactly once in the two together.
struct SearchRequestRule {
    Method method = Method::Post;
    std::string address;  // "{site}/search.asp?keyword={keyword}"
    std::string body;     // a POST's form body; empty: an empty body

    friend bool operator==(const SearchRequestRule&, const SearchRequestRule&) = default;
};

struct SearchPageRules {
    Between region;  // region.start also tells that the page has results
    std::string entryEnd;
    std::array<Between, kFieldCount> fields;  // indexed by Field
    // What the site writes on a page that found nothing; empty when unknown.
    std::string noResults;

    [[nodiscard]] const Between& field(Field f) const { return fields[static_cast<std::size_t>(f)]; }

    friend bool operator==(const SearchPageRules&, const SearchPageRules&) = default;
};

struct DetailPageRules {
    Between block;
    Between title;
    Between link;

    friend bool operator==(const DetailPageRules&, const DetailPageRules&) = default;
};

struct SiteDefinition {
    int schema = 1;
    std::string id;    // lower-case letters, digits and '-'
    std::string name;  // as shown to the user: UTF-8
    Encoding encoding = Encoding::Gbk;
    // scheme://host[:port], without a path or a trailing '/'. The first that
    // answers is used; the others are its mirrors.
    std::vector<std::string> addresses;
    // Addresses the site had before: a setting that names one means this site.
    std::vector<std::string> oldAddresses;
    SearchRequestRule search;
    SearchPageRules results;
    DetailPageRules links;
    // Texts that only a challenge or block page holds ("checking your browser").
    std::vector<std::string> challengeMarkers;
    // The least time between two requests to the site.
    std::chrono::milliseconds delay{0};
    // Where the definition came from: a file's path, or "built-in".
    std::string source;

    friend bool operator==(const SiteDefinition&, const SiteDefinition&) = default;
};

inline constexpr std::string_view kBuiltInSiteId = "builtin";
inline constexpr std::string_view kBuiltInSource = "built-in";

// The built-in site, from the compiled markup table, at the build's default
// site host. The maker's settings file may still replace its search address
// at start (startup_rules.h).
[[nodiscard]] const SiteDefinition& builtInSite();

// "gbk", "gb18030", "utf-8": the names definitions use.
[[nodiscard]] std::string_view encodingName(Encoding encoding);

}  // namespace lumvar::site
