/*
 * Assembles the definition of the built-in site from the compiled markup table once, then hands
 * the same object to every caller of builtInSite(). encodingName() gives the spelling of an
 * encoding that site files use.
 */
#include "core/site/site_definition.h"

#include <string>

#include "core/site/site_markup.h"
#include "lumvar/build_settings.h"

namespace lumvar::site {

namespace {

Between between(const markup::Between& markers) {
    return Between{std::string(markers.start), std::string(markers.end)};
}

static_assert(kFieldCount == markup::kSearchFieldCount, "one field per column of the markup table");

SiteDefinition compiledSite() {
    // Members not set below keep their defaults: schema 1, no delay, no old addresses, no
    // challenge markers, and an empty noResults, which stands for unknown.
    SiteDefinition site;
    site.id = std::string(kBuiltInSiteId);
    site.name = "Built-in film site";
    site.encoding = Encoding::Gbk;
    site.addresses = {"http://" + std::string(build::kSiteHost)};
    site.search = SearchRequestRule{Method::Post, "{site}/search.asp?keyword={keyword}", ""};
    site.results.region = between(markup::kResultRegion);
    site.results.entryEnd = std::string(markup::kEntryEnd);
    for (std::size_t k = 0; k < kFieldCount; ++k) {
        site.results.fields[k] = between(markup::kSearchFields[k]);
    }
    site.links = DetailPageRules{between(markup::kDownloadBlock), between(markup::kLinkTitle),
                                 between(markup::kLinkAddress)};
    site.source = std::string(kBuiltInSource);
    return site;
}

}  // namespace

const SiteDefinition& builtInSite() {
    // Built at the first call, which the language guards against concurrent callers, and kept
    // until the program ends, so the reference may be held.
    static const SiteDefinition site = compiledSite();
    return site;
}

std::string_view encodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Gbk: return "gbk";
        case Encoding::Gb18030: return "gb18030";
        case Encoding::Utf8: return "utf-8";
    }
    return "gbk";
}

}  // namespace lumvar::site
