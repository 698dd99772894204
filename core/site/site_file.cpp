/*
 * Turns the TOML text of a site file into a SiteDefinition, gathering problems with their line and
 * column instead of stopping at the first one it can read past. parseSiteText parses the text,
 * then readDocument walks the keys and hands the sub-tables to readSearch, readResults and
 * readLinks. They share one Reader, which checks types, converts texts to GBK and appends to the
 * diagnostics. The site's encoding has to reach the Reader before the first marker is read. A
 * definition comes out only when no error was reported; warnings do not hold it back.
 */
#include "core/site/site_file.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>

#include <toml++/toml.h>

#include "core/text/codepage.h"

namespace lumvar::site {

namespace {

// ---- code pages ----

struct IconvCloser {
    void operator()(iconv_t descriptor) const { iconv_close(descriptor); }
};
using IconvOwner = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

bool isAscii(std::string_view text) {
    // Where char is signed, a byte from 0x80 up is negative and would pass a plain comparison,
    // hence the cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// True when every character of the UTF-8 `text` has a form in `codePage`
// (an iconv name). utf8ToGbk would write '?' for the others, which would make
// a marker that matches something else.
bool encodable(std::string_view text, const char* codePage) {
    // Every code page here holds ASCII as it is; most markers are ASCII, and
    // an iconv_open per marker would cost most of the reading.
    if (isAscii(text)) return true;
    const iconv_t opened = iconv_open(codePage, "UTF-8");
    // iconv_open reports failure as -1, not as null, so this is tested before the owner takes the
    // descriptor; a unique_ptr would pass -1 on to iconv_close. A code page that cannot be opened
    // counts as unable to hold the text.
    if (opened == reinterpret_cast<iconv_t>(-1)) return false;
    const IconvOwner descriptor(opened);
    std::string in(text);
    char* inPointer = in.data();
    std::size_t inLeft = in.size();
    char buffer[256];
    // The converted bytes are thrown away, so each round starts again at the front of the buffer
    // while iconv moves inPointer and inLeft on. E2BIG only means that the buffer is full: 300
    // Chinese characters of two GBK bytes each take rounds of 256, 256 and 88 bytes. Another errno
    // means a character without a form in the code page, or broken UTF-8.
    while (inLeft > 0) {
        char* outPointer = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(descriptor.get(), &inPointer, &inLeft, &outPointer, &outLeft) ==
                static_cast<std::size_t>(-1) &&
            errno != E2BIG) {
            return false;
        }
    }
    return true;
}

// The GBK name iconv knows as the core's code page 936 (codepage.h).
constexpr const char* kGbkCodePage = "CP936";

const char* iconvName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Gbk: return kGbkCodePage;
        case Encoding::Gb18030: return "GB18030";
        case Encoding::Utf8: return "UTF-8";
    }
    return kGbkCodePage;
}

std::optional<Encoding> encodingNamed(std::string_view name) {
    // Compares with encodingName(), so both directions share one spelling. Letter case counts:
    // "gbk" is found, "GBK" is not. An encoding added to the enum has to be added to this list
    // too.
    for (Encoding encoding : {Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8}) {
        if (name == encodingName(encoding)) return encoding;
    }
    return std::nullopt;
}

// A GBK two-byte character's second byte is 0x40-0x7E or 0x80-0xFE.
bool canBeSecondGbkByte(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE);
}

// ---- places and texts ----

std::string_view typeName(toml::node_type type) {
    // Each name carries its article, because the callers put it straight after "must be a string,
    // not ".
    switch (type) {
        case toml::node_type::table: return "a table";
        case toml::node_type::array: return "an array";
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a number";
        case toml::node_type::boolean: return "a boolean";
        case toml::node_type::date:
        case toml::node_type::time:
        case toml::node_type::date_time: return "a date or time";
        case toml::node_type::none: break;
    }
    return "nothing";
}

// The file's text as the message quotes it: at most 60 bytes, whole UTF-8
// characters, control bytes as '?'.
std::string excerpt(std::string_view text) {
    constexpr std::size_t kLongest = 60;
    // The loop below steps back while the first byte left out continues a character. If a
    // three-byte character fills bytes 58 to 60 of a longer text, end goes from 60 to 59 to 58,
    // and the character is dropped whole.
    std::size_t end = std::min(text.size(), kLongest);
    while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    std::string shown(text.substr(0, end));
    for (char& c : shown) {
        // Line breaks in a quoted text would otherwise split the message over several lines.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return "'" + shown + (end < text.size() ? "…'" : "'");
}

// Counts matches that do not overlap, since each search starts behind the last match. `piece` must
// not be empty: the search would find it at the same place for ever.
std::size_t countOf(std::string_view text, std::string_view piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos;
         at = text.find(piece, at + piece.size())) {
        ++count;
    }
    return count;
}

// Why `address` is no site address (scheme://host[:port], nothing after it);
// "" when it is one.
std::string addressProblem(std::string_view address) {
    std::string_view rest;
    if (address.starts_with("http://")) {
        rest = address.substr(7);
    } else if (address.starts_with("https://")) {
        rest = address.substr(8);
    } else {
        return "does not begin with http:// or https://";
    }
    // A trailing '/' is refused as well, because search addresses are written as "{site}/..." and
    // bring their own.
    if (rest.find_first_of("/?#") != std::string_view::npos) {
        return "has a path, query or '/' after the host (the address is scheme://host[:port] only)";
    }
    if (rest.find('@') != std::string_view::npos) return "holds a user name ('@')";
    std::string_view host = rest;
    std::string_view port;
    if (rest.starts_with('[')) {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return "has an IPv6 host without its ']'";
        // Split at the ']' and not at a colon, since the IPv6 address has colons itself:
        // "[::1]:8080" gives the host "[::1]" and the port "8080". The brackets stay in the host,
        // so a size below 3 means "[]".
        host = rest.substr(0, close + 1);
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return "has text after the IPv6 host";
            port = after.substr(1);
            if (port.empty()) return "has an empty port";
        }
        if (host.size() < 3) return "has no host";
    } else {
        // The first colon ends the host. A second one falls into the port and is refused there as
        // no digit: "a:1:2" gives the port "1:2".
        const std::size_t colon = rest.find(':');
        if (colon != std::string_view::npos) {
            host = rest.substr(0, colon);
            port = rest.substr(colon + 1);
            if (port.empty()) return "has an empty port";
        }
        if (host.empty()) return "has no host";
        for (char c : host) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '.' || c == '-' || c == '_';
            if (!ok) return "has a host with a character other than letters, digits, '.', '-' and '_'";
        }
    }
    if (!port.empty()) {
        long value = 0;
        for (char c : port) {
            // The length is tested before a digit is added, so value never goes beyond 99999 and
            // cannot overflow. Five digits still allow 65536 and more, which the range test after
            // the loop refuses.
            if (c < '0' || c > '9' || port.size() > 5)
                return "has a port that is not a number from 1 to 65535";
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return "has a port that is not a number from 1 to 65535";
    }
    return {};
}

bool goodId(std::string_view id) {
    // all_of is true for an empty text, so emptiness is tested on its own.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// ---- the checked reading ----

class Reader {
public:
    // Keeps a view of the file name and a reference to the list, so both must outlive the reader.
    // Errors are only appended here; the caller decides afterwards what they mean for the result.
    Reader(std::string_view file, std::vector<SiteDiagnostic>& diagnostics)
        : m_file(file), m_diagnostics(diagnostics) {}

    void report(Severity severity, const toml::source_region& place, std::string message) {
        // Lines and columns count from 1 in a message, so a region without a position, which has
        // 0, is shown as 1.
        SiteDiagnostic diagnostic{severity, std::string(m_file), std::max<std::size_t>(place.begin.line, 1),
                                  std::max<std::size_t>(place.begin.column, 1), std::move(message)};
        m_diagnostics.push_back(std::move(diagnostic));
    }
    void error(const toml::source_region& place, std::string message) {
        report(Severity::Error, place, std::move(message));
    }
    void error(const toml::node& node, std::string message) { error(node.source(), std::move(message)); }

    // Every key of `table` that is not in `known` is an error at the key.
    void refuseUnknownKeys(const toml::table& table, std::string_view path,
                           std::initializer_list<std::string_view> known) {
        // For a misspelt key in [links] the message reads "unknown key 'links.blok' (keys of
        // [links]: block title link)". At the top level the path is empty and the list is
        // introduced by "keys here".
        for (auto&& [key, node] : table) {
            (void)node;
            if (std::find(known.begin(), known.end(), key.str()) != known.end()) continue;
            // Appended piece by piece: GCC 12 misreads a chain of + here (-Wrestrict).
            std::string message = "unknown key '";
            message += dotted(path, key.str());
            message += "' (";
            if (path.empty()) {
                message += "keys here";
            } else {
                message += "keys of [";
                message += path;
                message += "]";
            }
            message += ":";
            for (std::string_view name : known) {
                message += ' ';
                message += name;
            }
            message += ")";
            error(key.source(), message);
        }
    }

    // The node of `key`, or an error at the table (missing) and nullptr.
    const toml::node* required(const toml::table& table, std::string_view path, std::string_view key) {
        const toml::node* node = table.get(key);
        if (node == nullptr) error(table.source(), "missing key '" + dotted(path, key) + "'");
        return node;
    }

    // The string at `key`: an error and nothing for another type.
    std::optional<std::string> string(const toml::node* node, std::string_view name) {
        // A null node is an optional key that was left out, or a required one that required() has
        // already reported. Passing it through quietly lets callers chain the two calls and still
        // get a single message for a missing key.
        if (node == nullptr) return std::nullopt;
        if (const auto* value = node->as_string()) return value->get();
        error(*node,
              "'" + std::string(name) + "' must be a string, not " + std::string(typeName(node->type())));
        return std::nullopt;
    }

    std::optional<std::int64_t> integer(const toml::node* node, std::string_view name) {
        if (node == nullptr) return std::nullopt;
        // Nothing is converted: 5.0 and "5" are both refused where an integer is wanted.
        if (const auto* value = node->as_integer()) return value->get();
        error(*node,
              "'" + std::string(name) + "' must be an integer, not " + std::string(typeName(node->type())));
        return std::nullopt;
    }

    const toml::table* table(const toml::node* node, std::string_view name) {
        if (node == nullptr) return nullptr;
        // The table belongs to the parsed tree, so the pointer is good only as long as
        // parseSiteText keeps its root.
        if (const auto* value = node->as_table()) return value;
        error(*node,
              "'" + std::string(name) + "' must be a table, not " + std::string(typeName(node->type())));
        return nullptr;
    }

    // The strings of an array at `node`, each with its node for its place.
    std::vector<std::pair<std::string, const toml::node*>> strings(const toml::node* node,
                                                                   std::string_view name) {
        std::vector<std::pair<std::string, const toml::node*>> items;
        if (node == nullptr) return items;
        const auto* array = node->as_array();
        if (array == nullptr) {
            error(*node, "'" + std::string(name) + "' must be an array of strings, not " +
                             std::string(typeName(node->type())));
            return items;
        }
        for (std::size_t i = 0; i < array->size(); ++i) {
            const toml::node& item = *array->get(i);
            // An item of another type is reported by its index, counted from 0, as in
            // 'addresses[1]', and left out. The result can therefore be shorter than the array,
            // and the node kept with each text is what ties it to its place in the file.
            if (auto text = string(&item, std::string(name) + "[" + std::to_string(i) + "]")) {
                items.emplace_back(std::move(*text), &item);
            }
        }
        return items;
    }

    // A text the core keeps as GBK: an error when GBK or the site's encoding
    // cannot hold one of its characters.
    std::string coreText(const std::string& text, const toml::node& node, std::string_view name) {
        // GBK is asked first because the core holds each text in it, whatever the site writes. The
        // site's own encoding is asked only if that passed, so one text gives at most one of the
        // two errors; it is skipped when the encoding is GBK or was not read.
        if (!encodable(text, kGbkCodePage)) {
            error(node, "'" + std::string(name) + "' " + excerpt(text) +
                            " holds a character GBK lacks (the core keeps texts as GBK)");
        } else if (m_encoding && *m_encoding != Encoding::Gbk && !encodable(text, iconvName(*m_encoding))) {
            error(node, "'" + std::string(name) + "' " + excerpt(text) + " holds a character " +
                            std::string(encodingName(*m_encoding)) + " lacks");
        }
        // The conversion runs even after an error above. The '?' it may write gets no further,
        // since parseSiteText returns no definition when an error was reported. ASCII has the same
        // bytes in GBK and needs no conversion.
        return isAscii(text) ? text : text::utf8ToGbk(text);
    }

    // A marker: a text that is not empty and holds no NUL (a page is read up
    // to its first NUL); a warning when its first GBK byte can be a second one.
    std::string marker(const std::string& text, const toml::node& node, std::string_view name) {
        if (text.empty()) {
            error(node, "marker '" + std::string(name) + "' is empty");
            return {};
        }
        if (text.find('\0') != std::string::npos) {
            error(node, "marker '" + std::string(name) + "' holds a NUL character");
            return {};
        }
        std::string gbk = coreText(text, node, name);
        // A marker beginning with '<' (0x3C) lies below both ranges and gives no warning. One
        // beginning with 'n' (0x6E) lies in 0x40-0x7E and does, as does one beginning with a
        // Chinese character whose first byte is 0x80-0xFE. It is only a warning, so the file can
        // still be used.
        if (!gbk.empty() && canBeSecondGbkByte(static_cast<unsigned char>(gbk.front()))) {
            report(Severity::Warning, node.source(),
                   "marker '" + std::string(name) + "' " + excerpt(text) +
                       " begins with a byte that can also be the second byte of a GBK two-byte character; "
                       "it can be missed or found inside a character in GBK text");
        }
        return gbk;
    }

    // A table { start = '…', end = '…' } of markers.
    Between between(const toml::table& parent, std::string_view parentPath, std::string_view key) {
        const std::string path = dotted(parentPath, key);
        // The dotted path grows with each level, so a missing start marker of the region is
        // reported as 'results.region.start'. If the table itself is missing or of another type,
        // that one error stands for both markers.
        const toml::table* markers = table(required(parent, parentPath, key), path);
        if (markers == nullptr) return {};
        refuseUnknownKeys(*markers, path, {"start", "end"});
        Between result;
        result.start = requiredMarker(*markers, path, "start");
        result.end = requiredMarker(*markers, path, "end");
        return result;
    }

    std::string requiredMarker(const toml::table& parent, std::string_view parentPath, std::string_view key) {
        const std::string path = dotted(parentPath, key);
        const toml::node* node = required(parent, parentPath, key);
        const auto text = string(node, path);
        // string() gives a text only for a node that exists, so *node is never reached with a null
        // pointer. On failure the empty marker comes with an error already in the list.
        return text ? marker(*text, *node, path) : std::string();
    }

    // To be called before the first coreText() or marker(): texts read earlier are checked against
    // GBK alone and are not looked at again.
    void setEncoding(Encoding encoding) { m_encoding = encoding; }

    static std::string dotted(std::string_view path, std::string_view key) {
        return path.empty() ? std::string(key) : std::string(path) + "." + std::string(key);
    }

private:
    std::string_view m_file;
    std::vector<SiteDiagnostic>& m_diagnostics;
    // Empty until the file has named an encoding that is known.
    std::optional<Encoding> m_encoding;
};

void readAddresses(Reader& reader, const toml::node* node, std::string_view name,
                   std::vector<std::string>& out) {
    // Good addresses keep the file's order, which matters because the first that answers is used.
    // A null node gives no items, so an optional list can be passed without a test. The phrases of
    // addressProblem() begin with a verb to complete the message here.
    for (const auto& [address, item] : reader.strings(node, name)) {
        if (const std::string problem = addressProblem(address); !problem.empty()) {
            reader.error(*item, "address " + excerpt(address) + " in '" + std::string(name) + "' " + problem);
        } else {
            out.push_back(address);
        }
    }
}

void readSearch(Reader& reader, const toml::table& root, SiteDefinition& site) {
    // The tree is asked for the table even if earlier keys failed, so one run over a file can show
    // errors from several of its parts.
    const toml::table* search = reader.table(reader.required(root, "", "search"), "search");
    if (search == nullptr) return;
    reader.refuseUnknownKeys(*search, "search", {"method", "address", "body"});
    const toml::node* methodNode = reader.required(*search, "search", "method");
    // Read before the body, whose check depends on it. The names must be in capitals. After an
    // unknown method the default, Post, stays, so the body check below does not add a second error
    // about GET.
    if (auto method = reader.string(methodNode, "search.method")) {
        if (*method == "GET") {
            site.search.method = Method::Get;
        } else if (*method == "POST") {
            site.search.method = Method::Post;
        } else {
            reader.error(*methodNode, "'search.method' " + excerpt(*method) + " is not GET or POST");
        }
    }
    const toml::node* addressNode = reader.required(*search, "search", "address");
    const auto address = reader.string(addressNode, "search.address");
    if (address) {
        // The '/' after {site} is part of the test because site addresses end at the host or port:
        // "{site}search.asp" would run the host and the file name together. An address that names
        // its own scheme and host is accepted too.
        if (!address->starts_with("{site}/") && !address->starts_with("http://") &&
            !address->starts_with("https://")) {
            reader.error(*addressNode, "'search.address' " + excerpt(*address) +
                                           " begins with neither {site}/ nor http:// or https://");
        } else if (address->find_first_of(" \t\r\n") != std::string::npos) {
            reader.error(*addressNode, "'search.address' holds a space or line break");
        }
        site.search.address = reader.coreText(*address, *addressNode, "search.address");
    }
    // Taken with get() and not required(), since the body may be left out; string() then returns
    // nothing without an error.
    const toml::node* bodyNode = search->get("body");
    const auto body = reader.string(bodyNode, "search.body");
    if (body) {
        site.search.body = reader.coreText(*body, *bodyNode, "search.body");
        // An empty body is allowed with GET, as it says the same as leaving the key out.
        if (!body->empty() && site.search.method == Method::Get) {
            reader.error(*bodyNode, "'search.body' is set but a GET request sends no body");
        }
    }
    // Counted only when the address was read and the body is either left out or a string. A body
    // of the wrong type has its own error, and counting without it could claim that {keyword}
    // stands nowhere. An address without {keyword} and the body "k={keyword}" give 0 + 1 = 1 and
    // pass; having it in both gives 2 and fails.
    if (address && (bodyNode == nullptr || body)) {
        const std::size_t keywords =
            countOf(*address, "{keyword}") + (body ? countOf(*body, "{keyword}") : 0);
        if (keywords != 1) {
            const std::string_view where = keywords == 0 ? "nowhere" : "more than once";
            reader.error(*addressNode,
                         "{keyword} stands " + std::string(where) +
                             " in 'search.address' and 'search.body' (it must stand exactly once)");
        }
    }
}

void readResults(Reader& reader, const toml::table& root, SiteDefinition& site) {
    const toml::table* results = reader.table(reader.required(root, "", "results"), "results");
    if (results == nullptr) return;
    reader.refuseUnknownKeys(*results, "results", {"region", "entry-end", "no-results", "fields"});
    site.results.region = reader.between(*results, "results", "region");
    site.results.entryEnd = reader.requiredMarker(*results, "results", "entry-end");
    // Optional, but when given it has to pass as a marker. An empty text is therefore an error
    // here, while leaving the key out keeps noResults empty for unknown.
    if (const toml::node* node = results->get("no-results")) {
        if (auto text = reader.string(node, "results.no-results")) {
            site.results.noResults = reader.marker(*text, *node, "results.no-results");
        }
    }
    const toml::table* fields =
        reader.table(reader.required(*results, "results", "fields"), "results.fields");
    if (fields == nullptr) return;
    // The order must be that of the Field enum, because the position k in this list is also the
    // index in fields: "time" at 3 is what field(Field::Time) returns. A new field has to go in
    // here, in the known keys below and in kFieldCount.
    static constexpr std::array<std::string_view, kFieldCount> kFieldKeys = {"name", "type", "resource",
                                                                             "time", "detail"};
    reader.refuseUnknownKeys(*fields, "results.fields", {"name", "type", "resource", "time", "detail"});
    for (std::size_t k = 0; k < kFieldCount; ++k) {
        site.results.fields[k] = reader.between(*fields, "results.fields", kFieldKeys[k]);
    }
}

void readLinks(Reader& reader, const toml::table& root, SiteDefinition& site) {
    const toml::table* links = reader.table(reader.required(root, "", "links"), "links");
    // One error for the whole table is enough; reading on would need a table to look into.
    if (links == nullptr) return;
    reader.refuseUnknownKeys(*links, "links", {"block", "title", "link"});
    site.links.block = reader.between(*links, "links", "block");
    site.links.title = reader.between(*links, "links", "title");
    site.links.link = reader.between(*links, "links", "link");
}

void readDocument(Reader& reader, const toml::table& root, SiteDefinition& site) {
    // The schema first: a file of a newer schema is told so, not as a pile of
    // unknown keys.
    if (const toml::node* node = reader.required(root, "", "schema")) {
        // Only an integer other than kSiteSchema ends the reading. With a missing or mistyped
        // schema the error stands, but the remaining keys are still checked.
        if (auto schema = reader.integer(node, "schema")) {
            if (*schema != kSiteSchema) {
                reader.error(*node, "schema " + std::to_string(*schema) +
                                        " is not known (this Lumvar reads schema " +
                                        std::to_string(kSiteSchema) + ")");
                return;
            }
            site.schema = kSiteSchema;
        }
    }
    // This list is the format's top level: a key that is read further down but not named here
    // would be refused in every file that uses it.
    reader.refuseUnknownKeys(root, "",
                             {"schema", "id", "name", "encoding", "addresses", "old-addresses", "delay-ms",
                              "challenge", "search", "results", "links"});

    const toml::node* idNode = reader.required(root, "", "id");
    if (auto id = reader.string(idNode, "id")) {
        if (!goodId(*id)) {
            reader.error(*idNode, "id " + excerpt(*id) + " is not lower-case letters, digits and '-'");
        }
        // Stored even when refused, which does no harm because the error keeps the definition from
        // being returned.
        site.id = *id;
    }
    const toml::node* nameNode = reader.required(root, "", "name");
    if (auto name = reader.string(nameNode, "name")) {
        if (name->empty()) reader.error(*nameNode, "'name' is empty");
        site.name = *name;
    }
    const toml::node* encodingNode = reader.required(root, "", "encoding");
    if (auto name = reader.string(encodingNode, "encoding")) {
        if (auto encoding = encodingNamed(*name)) {
            site.encoding = *encoding;
            // Has to come before the challenge, search, results and links keys, whose texts
            // coreText() compares with this encoding. The order of the keys in the file does not
            // matter, as they are looked up by name.
            reader.setEncoding(*encoding);
        } else {
            reader.error(*encodingNode, "encoding " + excerpt(*name) + " is not gbk, gb18030 or utf-8");
        }
    }
    const toml::node* addressesNode = reader.required(root, "", "addresses");
    readAddresses(reader, addressesNode, "addresses", site.addresses);
    // readAddresses() finds nothing to report in an empty array, so it is caught here. The
    // is_array() test keeps a value of another type, already reported, from getting a second
    // message.
    if (addressesNode != nullptr && addressesNode->is_array() && addressesNode->as_array()->empty()) {
        reader.error(*addressesNode, "'addresses' is empty (the site needs at least one)");
    }
    readAddresses(reader, root.get("old-addresses"), "old-addresses", site.oldAddresses);
    if (const toml::node* node = root.get("delay-ms")) {
        if (auto delay = reader.integer(node, "delay-ms")) {
            constexpr std::int64_t kLongestDelay = 600000;
            // Both ends are allowed: 0 and 600000 pass, -1 and 600001 do not. The range is tested
            // on the 64-bit number before it becomes a duration.
            if (*delay < 0 || *delay > kLongestDelay) {
                reader.error(*node, "'delay-ms' " + std::to_string(*delay) + " is not from 0 to 600000");
            } else {
                site.delay = std::chrono::milliseconds(*delay);
            }
        }
    }
    for (const auto& [text, item] : reader.strings(root.get("challenge"), "challenge")) {
        // A refused text adds an empty string here, but its error also stops the definition from
        // being returned, so no caller receives an empty challenge marker.
        site.challengeMarkers.push_back(reader.marker(text, *item, "challenge"));
    }
    readSearch(reader, root, site);
    readResults(reader, root, site);
    readLinks(reader, root, site);
}

}  // namespace

std::string SiteDiagnostic::text() const {
    // Without a file name the line and column would point nowhere, so they are left out too.
    if (file.empty()) return (severity == Severity::Error ? "error: " : "warning: ") + message;
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
           (severity == Severity::Error ? "error: " : "warning: ") + message;
}

// The pointer leads into the diagnostics vector and is lost when that vector grows or goes away.
// Null means that there are at most warnings. After parseSiteText has sorted the list, the first
// error is also the earliest in the file.
const SiteDiagnostic* LoadedSite::firstError() const {
    for (const SiteDiagnostic& diagnostic : diagnostics) {
        if (diagnostic.severity == Severity::Error) return &diagnostic;
    }
    return nullptr;
}

LoadedSite parseSiteText(std::string_view text, std::string_view fileName) {
    LoadedSite loaded;
    Reader reader(fileName, loaded.diagnostics);
    toml::table root;
    // The parser throws at the first syntax error. There is no tree to check then, so this error
    // is the only entry in the list.
    try {
        root = toml::parse(text, fileName);
    } catch (const toml::parse_error& failure) {
        reader.error(failure.source(), "TOML syntax: " + std::string(failure.description()));
        return loaded;
    }
    SiteDefinition site;
    readDocument(reader, root, site);
    // In the file's order, as a compiler lists them.
    std::stable_sort(loaded.diagnostics.begin(), loaded.diagnostics.end(),
                     [](const SiteDiagnostic& a, const SiteDiagnostic& b) {
                         return std::pair(a.line, a.column) < std::pair(b.line, b.column);
                     });
    // Leaves loaded.site unset, so a caller can tell a refused file from one that only has
    // warnings. The site is moved in as the last step, when nothing can fail its checks any more.
    if (loaded.firstError() != nullptr) return loaded;
    site.source = std::string(fileName);
    loaded.site = std::move(site);
    return loaded;
}

LoadedSite loadSiteFile(const std::string& path) {
    auto unreadable = [&path](const std::string& why) {
        LoadedSite loaded;
        loaded.diagnostics.push_back(
            SiteDiagnostic{Severity::Error, path, 1, 1, "cannot read the file: " + why});
        return loaded;
    };
    std::error_code ignored;
    // The error_code overload does not throw. A path that does not exist simply gives false and is
    // reported by the open below. A folder is asked for first because on Linux it can be opened as
    // a stream and would fail only at reading.
    if (std::filesystem::is_directory(path, ignored)) return unreadable("it is a folder");
    // Cleared so that a value left by an earlier call is not given as the reason. The stream is
    // not bound to set errno, hence the general wording when it is still 0.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return unreadable(errno != 0 ? std::strerror(errno) : "it does not open");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return unreadable("a read failed");
    // The path serves as the file name, so it stands in front of each diagnostic and becomes the
    // definition's source. An empty file is valid TOML and ends in errors for its missing keys.
    return parseSiteText(text.str(), path);
}

}  // namespace lumvar::site
