// Writes the film site's markup from the table in site_markup.h: the one
// generator of search entries, result regions and download blocks that the
// demo site, the tests and the benchmarks share, so that what they serve is
// what the rules read. Each caller adds its own page around these pieces
// (head, prose, side lists).
//
// Texts are passed through as they are: GBK bytes for a served page, or UTF-8
// for a page that is converted as a whole afterwards (the markup is ASCII).
// They must not hold the markers that end them ('<', '"').
#pragma once

#include <string>
#include <string_view>

#include "core/site/site_markup.h"

namespace lumvar::site::markup {

// The cells of one result entry.
struct EntryText {
    std::string_view detail;  // the detail address, without its last '/'
    std::string_view name;
    std::string_view type;
    std::string_view resource;
    std::string_view time;
};

// One entry, its entry end and a line break:
//   <ol><li><a href="DETAIL/">NAME</a></li><li><b>TYPE</b></li>
//   <li><span>RESOURCE</span></li><li><strong>TIME</strong></li></ol>
inline void writeEntry(std::string& out, const EntryText& entry) {
    const std::string_view cells[kSearchFieldCount] = {entry.name, entry.type, entry.resource, entry.time,
                                                       entry.detail};
    out += "<ol><li>";
    out += kSearchFields[kDetail].start;
    out += cells[kDetail];
    // The detail address ends where the name starts.
    static_assert(kSearchFields[kDetail].end == kSearchFields[kName].start);
    out += kSearchFields[kName].start;
    out += cells[kName];
    out += kSearchFields[kName].end;
    for (const int field : {kType, kResource, kTime}) {
        out += "</li><li>";
        out += kSearchFields[field].start;
        out += cells[field];
        out += kSearchFields[field].end;
    }
    out += "</li>";
    out += kEntryEnd;
    out += '\n';
}

// The list head whose last heading opens the result region (GBK: it ends in
// kUpdateTime), given the other three headings.
inline void writeListHead(std::string& out, std::string_view nameHeading, std::string_view typeHeading,
                          std::string_view resourceHeading) {
    out += "<ul class=\"listhead\"><li>";
    for (const std::string_view heading : {nameHeading, typeHeading, resourceHeading}) {
        out += heading;
        out += "</li><li>";
    }
    out += kUpdateTime;
    out += "</li></ul>\n";
}

// The end of the result region: the block after the list.
inline void writeRegionEnd(std::string& out) { out += kRegionEnd; }

// A download block: its start, one line per link, its end with the
// echoDown(ARGUMENTS) call that follows every block.
inline void writeBlockStart(std::string& out) {
    out += kDownloadBlock.start;
    out += ">\n";
}

//   <li>LEAD<a href="ADDRESS" title="TITLE" target="_blank">TITLE</a></li>
// where LEAD is markup before the anchor (a check box on some sites), or none.
inline void writeLink(std::string& out, std::string_view address, std::string_view title,
                      std::string_view lead = {}) {
    out += "<li>";
    out += lead;
    out += "<a ";
    out += kLinkAddress.start;
    out += address;
    static_assert(kLinkAddress.end == std::string_view("\" title"));
    static_assert(kLinkTitle.start == std::string_view("title=\""));
    out += "\" ";
    out += kLinkTitle.start;
    out += title;
    out += kLinkTitle.end;
    out += "=\"_blank\">";
    out += title;
    out += "</a></li>\n";
}

inline void writeBlockEnd(std::string& out, std::string_view arguments) {
    out += "</ul>";
    out += kDownloadBlock.end;
    out += '(';
    out += arguments;
    out += ");</script>\n";
}

}  // namespace lumvar::site::markup
