/*
 * Turns search pages, download blocks and request errors into the text lumvar-cli prints, as
 * tab-separated lines or as JSON. Scraped GBK text is converted to UTF-8 first and then goes
 * through one shared escaping routine, which the two formats call with their own escape tables.
 * The link functions walk the rows of numberedLinkRows, so a link has the same number in each
 * format and in a refusal. linksOnly prints links without escaping, so it checks each one first
 * and hands back the refused ones beside the text.
 */
#include "tools/cli/cli_output.h"

#include <initializer_list>

#include "links/link_export.h"
#include "links/link_flow.h"
#include "links/link_handoff.h"
#include "links/real_address.h"
#include "search/search_flow.h"
#include "text/ascii.h"
#include "text/codepage.h"
#include "tools/cli/cli_io.h"

namespace lumvar::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The parameter is unsigned because the bytes of a multi-byte UTF-8 character are 0x80 and up; as
// a signed char they would be negative and count as below 0x20.
bool isControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// `text` with every byte `named` gives a text for written as that text, and
// every other control byte as `controlPrefix` and two lower-case hex digits.
template <typename Named>
std::string escaped(std::string_view text, std::string_view controlPrefix, Named named) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const unsigned char byte = ascii::byteOf(c);
        // The named form is looked up first, so a line feed becomes \n and not the hex form. An
        // empty name means that the byte has none.
        if (const std::string_view name = named(c); !name.empty()) {
            out += name;
        } else if (isControlByte(byte)) {
            out += controlPrefix;
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// One tab-separated field: UTF-8, escaped, on one line.
std::string cell(std::string_view gbk) { return escapedField(gbkToUtf8(gbk)); }

// The tab is written before each field but the first, so an empty field still keeps its column.
std::string row(std::initializer_list<std::string> fields) {
    std::string line;
    bool first = true;
    for (const std::string& field : fields) {
        if (!first) line += '\t';
        first = false;
        line += field;
    }
    return line + '\n';
}

// `"name": "value"` with the value converted from GBK.
std::string member(std::string_view name, std::string_view gbk) {
    // The conversion must come before the escaping: the second byte of a GBK character can be
    // 0x5C, the code of the backslash, and escaping the raw bytes would tear such a character
    // apart.
    return jsonString(name) + ": " + jsonString(gbkToUtf8(gbk));
}

// "target": the real address of a wrapper link, or null.
std::string targetMember(std::string_view link) {
    const RealAddress real = realAddressOf(link);
    const bool decoded = real.kind == RealAddress::Kind::Decoded;
    // null stands without quotes, so a reader can tell a link with no decoded address from one
    // whose address is a string.
    return jsonString("target") + ": " + (decoded ? jsonString(gbkToUtf8(real.address)) : "null");
}

std::string member(std::string_view name, int number) {
    return jsonString(name) + ": " + std::to_string(number);
}

std::string_view replyName(net::ReplyKind reply) {
    switch (reply) {
    case net::ReplyKind::Page: return "page";
    case net::ReplyKind::HttpError: return "http error";
    case net::ReplyKind::NoReply: return "no reply";
    case net::ReplyKind::InvalidAddress: return "invalid address";
    case net::ReplyKind::TimedOut: return "timed out";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return "no reply";
}

}  // namespace

std::string escapedField(std::string_view utf8) {
    // The backslash is doubled so that escapes stay unambiguous: a tab becomes \t, while a
    // backslash followed by a t in the text becomes \\t.
    return escaped(utf8, "\\x", [](char c) -> std::string_view {
        switch (c) {
        case '\\': return "\\\\";
        case '\t': return "\\t";
        case '\r': return "\\r";
        case '\n': return "\\n";
        default: return {};
        }
    });
}

std::string jsonString(std::string_view utf8) {
    return '"' + escaped(utf8, "\\u00", [](char c) -> std::string_view {
               switch (c) {
               case '"': return "\\\"";
               case '\\': return "\\\\";
               case '\b': return "\\b";
               case '\f': return "\\f";
               case '\n': return "\\n";
               case '\r': return "\\r";
               case '\t': return "\\t";
               default: return {};
               }
           }) + '"';
}

std::string searchTsv(const SearchPage& page) {
    std::string out;
    int number = 0;
    for (const auto& entry : page.rows) {
        out += row({std::to_string(++number), cell(entry.name), cell(entry.type), cell(entry.resource),
                    cell(entry.time), cell(entry.detail)});
    }
    return out;
}

std::string searchJson(const SearchPage& page) {
    std::string rows;
    int number = 0;
    for (const auto& entry : page.rows) {
        // Tested before the increment below, so it is true from the second row on. After the loop
        // the number is the row count.
        if (number > 0) rows += ", ";
        rows += "{" + member("number", ++number) + ", " + member("name", entry.name) + ", " +
                member("type", entry.type) + ", " + member("resource", entry.resource) + ", " +
                member("time", entry.time) + ", " + member("detail", entry.detail) + "}";
    }
    return "{" + jsonString("found") + ": " + (resultsFound(page) ? "true" : "false") + ", " +
           member("count", number) + ", " + jsonString("rows") + ": [" + rows + "]}\n";
}

std::string linksTsv(const std::vector<DownloadBlock>& blocks) {
    std::string out;
    bool separatorPending = false;
    for (const LinkRow& link : numberedLinkRows(blocks)) {
        // A separator shows as an empty line only between blocks.
        if (separatorPending) out += '\n';
        // Links 1 and 2, separator 3, link 4 and separator 5 print as 1, 2, an empty line and 4.
        // The flag left by the last separator has no row after it to act on.
        separatorPending = link.separator;
        if (link.separator) continue;
        out += row({std::to_string(link.number), cell(link.title), cell(link.link)});
    }
    return out;
}

std::string linksJson(const std::vector<DownloadBlock>& blocks) {
    // The array of the first block is opened here, before any row is seen. From then on only
    // separators close an array, so the last row has to be a separator.
    std::string out = "{" + member("count", linkCount(blocks)) + ", " + jsonString("blocks") + ": [[";
    bool firstInBlock = true;
    const std::vector<LinkRow> rows = numberedLinkRows(blocks);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LinkRow& link = rows[i];
        if (link.separator) {
            // Another array is opened only when rows follow: link, separator, link, separator
            // gives "[[", 1, "], [", 3, "]", and the return adds the outer bracket.
            out += i + 1 < rows.size() ? "], [" : "]";
            firstInBlock = true;
            continue;
        }
        if (!firstInBlock) out += ", ";
        firstInBlock = false;
        out += "{" + member("number", link.number) + ", " + member("title", link.title) + ", " +
               member("link", link.link) + ", " + targetMember(link.link) + "}";
    }
    if (rows.empty()) out.pop_back();  // no block: "[]", not "[[]"
    return out + "]}\n";
}

LinksOnly linksOnly(const std::vector<DownloadBlock>& blocks, bool real) {
    LinksOnly out;
    for (const LinkRow& link : numberedLinkRows(blocks)) {
        if (link.separator || link.link.empty()) continue;
        // One link goes in per call, so a refusal can be tied to the number of its row and the
        // front entry below is the one for this link.
        DownloadList list = downloadListOf({std::string(link.link)}, real);
        // Printed as it is, a wrapper still carries its address to whoever
        // decodes it: that address must pass as well.
        if (const RealAddress carried = realAddressOf(link.link);
            list.refused.empty() && carried.kind == RealAddress::Kind::Decoded &&
            !isHandOffSafe(carried.address)) {
            list.refused.push_back({std::string(link.link), std::string(handOffRefusal(carried.address))});
        }
        if (!list.refused.empty()) {
            RefusedLink& refused = list.refused.front();
            // The link passed; what it carries did not.
            if (isHandOffSafe(link.link)) refused.reason = "real address " + refused.reason;
            out.refused.push_back({link.number, std::move(refused.link), std::move(refused.reason)});
            continue;
        }
        // A byte that is not GBK would come out as U+FFFD: the link would
        // no longer be the page's.
        std::string utf8 = gbkToUtf8(list.text);
        // The conversion is tested by undoing it: the text is printed only if the same bytes come
        // back.
        if (utf8ToGbk(utf8) != list.text) {
            out.refused.push_back({link.number, std::string(link.link), "holds bytes that are not GBK"});
            continue;
        }
        out.text += utf8;
    }
    return out;
}

std::string sendLine(int number, std::string_view sentGbk, std::string_view summary) {
    // The sent link is GBK and needs cell; the summary is taken as UTF-8 and is only escaped.
    return row({std::to_string(number), cell(sentGbk), escapedField(summary)});
}

std::string refusedMessage(const RefusedRow& row) {
    return "link " + std::to_string(row.number) + " refused (" + row.reason + "): " + quoted(row.link);
}

std::string errorJson(net::ReplyKind reply, int status, std::string_view message) {
    // The message is already UTF-8, so it goes straight to jsonString; the text form of member
    // would convert it from GBK a second time.
    return "{" + jsonString("error") + ": " + jsonString(message) + ", " + jsonString("reply") + ": " +
           jsonString(replyName(reply)) + ", " + member("status", status) + "}\n";
}

}  // namespace lumvar::cli
