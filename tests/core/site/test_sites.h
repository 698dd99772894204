// Site definitions of other markups than the built-in's, for the tests of
// prepared sites, and the field orders their pages are written in.
#pragma once

#include "core/site/site_definition.h"
#include "core/site/site_page_writer.h"

namespace lumvar::testing {

// Another markup the fast walk takes: a GET search, GB18030, a GBK region
// start, markers beginning with '<', ' ' and '[', the detail address running
// into the name as the built-in's does, fields in another order.
inline site::SiteDefinition otherSite() {
    site::SiteDefinition site;
    site.id = "other";
    site.name = "Other";
    site.encoding = site::Encoding::Gb18030;
    site.addresses = {"http://other.example"};
    site.search = {site::Method::Get, "{site}/s?q={keyword}&t=all", ""};
    site.results.region = {"\xCB\xD1\xCB\xF7\xBD\xE1\xB9\xFB", "<div class=\"pager\">"};  // "搜索结果"
    site.results.entryEnd = "</li>";
    site.results.fields = {site::Between{" class=t>", "</a>"}, site::Between{"<em>", "</em>"},
                           site::Between{"[res]", "[/res]"}, site::Between{"<time>", "</time>"},
                           site::Between{"<a href=", " class=t>"}};
    site.results.noResults = "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD";  // "没有找到"
    site.links = {{"<div class=\"dl\">", "</div>"}, {"<b>", "</b>"}, {"<a href=\"", "\">"}};
    site.challengeMarkers = {"Please wait while we check"};
    site.source = "other.toml";
    return site;
}
inline constexpr site::FieldOrder kOtherOrder = {site::Field::Time, site::Field::Detail, site::Field::Name,
                                                 site::Field::Resource, site::Field::Type};

// A markup the fast walk refuses (an end marker of one byte, shared by two
// fields; a region start with letters): the reference rules read it. UTF-8,
// a POST with a form body.
inline site::SiteDefinition refusedSite() {
    site::SiteDefinition site;
    site.id = "refused";
    site.name = "Refused";
    site.encoding = site::Encoding::Utf8;
    site.addresses = {"http://refused.example"};
    site.search = {site::Method::Post, "{site}/find", "q={keyword}&go=1"};
    site.results.region = {"Results:", "END-LIST"};
    site.results.entryEnd = ";;";
    site.results.fields = {site::Between{"name=(", ")"}, site::Between{"type=(", ")"},
                           site::Between{"res=[", "]"}, site::Between{"at=", "|"}, site::Between{"go=", "|"}};
    site.links = {{"[block]", "[/block]"}, {"t=", ";"}, {"u=", ";"}};
    site.source = "refused.toml";
    return site;
}

}  // namespace lumvar::testing
