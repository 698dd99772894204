#include "tools/cli/cli_output.h"

#include <initializer_list>

#include "text/ascii.h"
#include "text/codepage.h"

namespace lumvar::cli {
namespace {

// One tab-separated field: UTF-8, on one line.
std::string cell(std::string_view gbk) {
    std::string text = gbkToUtf8(gbk);
    for (char& c : text) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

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
    return jsonString(name) + ": " + jsonString(gbkToUtf8(gbk));
}

std::string member(std::string_view name, int number) {
    return jsonString(name) + ": " + std::to_string(number);
}

}  // namespace

std::string jsonString(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : utf8) {
        const unsigned char byte = ascii::byteOf(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out + '"';
}

std::string searchTsv(const SearchPage& page) {
    std::string out;
    int number = 0;
    for (const SearchRow& entry : page.rows) {
        out += row({std::to_string(++number), cell(entry.name), cell(entry.type),
                    cell(entry.resource), cell(entry.time), cell(entry.detail)});
    }
    return out;
}

std::string searchJson(const SearchPage& page) {
    std::string rows;
    int number = 0;
    for (const SearchRow& entry : page.rows) {
        if (number > 0) rows += ", ";
        rows += "{" + member("number", ++number) + ", " + member("name", entry.name) + ", " +
                member("type", entry.type) + ", " + member("resource", entry.resource) + ", " +
                member("time", entry.time) + ", " + member("detail", entry.detail) + "}";
    }
    return "{" + jsonString("found") + ": " + (page.found ? "true" : "false") + ", " +
           member("count", number) + ", " + jsonString("rows") + ": [" + rows + "]}\n";
}

int linkCount(const std::vector<DownloadBlock>& blocks) {
    int count = 0;
    for (const DownloadBlock& block : blocks) count += static_cast<int>(block.links.size());
    return count;
}

std::string linksTsv(const std::vector<DownloadBlock>& blocks) {
    std::string out;
    int position = 0;
    for (const DownloadBlock& block : blocks) {
        if (position > 0) out += '\n';
        for (const LinkEntry& entry : block.links) {
            out += row({std::to_string(++position), cell(entry.title), cell(entry.link)});
        }
        ++position;  // the block's separator row
    }
    return out;
}

std::string linksJson(const std::vector<DownloadBlock>& blocks) {
    std::string out = "{" + member("count", linkCount(blocks)) + ", " + jsonString("blocks") + ": [";
    int position = 0;
    for (const DownloadBlock& block : blocks) {
        if (position > 0) out += ", ";
        out += "[";
        bool first = true;
        for (const LinkEntry& entry : block.links) {
            if (!first) out += ", ";
            first = false;
            out += "{" + member("number", ++position) + ", " + member("title", entry.title) + ", " +
                   member("link", entry.link) + "}";
        }
        out += "]";
        ++position;  // the block's separator row
    }
    return out + "]}\n";
}

std::string linksOnly(const std::vector<DownloadBlock>& blocks) {
    std::string out;
    for (const DownloadBlock& block : blocks) {
        for (const LinkEntry& entry : block.links) {
            if (!entry.link.empty()) out += cell(entry.link) + '\n';
        }
    }
    return out;
}

}  // namespace lumvar::cli
