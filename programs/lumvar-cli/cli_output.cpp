/*
 * Turns scraped search rows and download links into tab-separated text, JSON or a plain link list,
 * with page text converted from GBK to UTF-8. The streaming functions push small pieces into one
 * BlockWriter, which passes filled blocks to the caller's sink; a failed sink is remembered there,
 * comes back through rowDone() and ends the row loop or page walk. The string-building functions
 * give the same text from a ready list of blocks, so a change to one form belongs in its twin too.
 * Separators use up link numbers in both, which keeps a number pointing at the same link whichever
 * form printed it.
 */
#include "programs/lumvar-cli/cli_output.h"

#include <array>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

#include "core/handoff/link_export.h"
#include "core/site/link_flow.h"
#include "core/handoff/link_handoff.h"
#include "core/handoff/real_address.h"
#include "core/site/search_flow.h"
#include "core/text/ascii.h"
#include "core/text/codepage.h"
#include "programs/lumvar-cli/cli_io.h"

namespace lumvar::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// --real asks for the real addresses of wrapper links.
handoff::ListedAddress listedAddress(bool real) {
    return real ? handoff::ListedAddress::Real : handoff::ListedAddress::AsWritten;
}

// What each ASCII character becomes in one output form: the `named` ones their
// names, every other control byte (below 0x20, and DEL) `controlPrefix` and two
// lower-case hex digits, the rest themselves.
text::AsciiEscapes escapeTable(std::string_view controlPrefix,
                               std::initializer_list<std::pair<char, std::string_view>> named) {
    text::AsciiEscapes escapes;
    for (unsigned c = 0; c < 0x80; ++c) {
        if (c >= 0x20 && c != 0x7F) continue;
        // With the prefix "\x", byte 0x1b becomes "\x1b" and DEL "\x7f". The prefix and two digits
        // must fit in kLongestAsciiEscape; the JSON prefix has four characters, so it needs six.
        std::array<char, text::kLongestAsciiEscape> text{};
        controlPrefix.copy(text.data(), controlPrefix.size());
        text[controlPrefix.size()] = kHex[c >> 4];
        text[controlPrefix.size() + 1] = kHex[c & 0xF];
        escapes.set(static_cast<unsigned char>(c), std::string_view(text.data(), controlPrefix.size() + 2));
    }
    // The names are set last so that they replace the hex form from the loop: tab goes from "\x09"
    // to "\t". Backslash and quote are not control bytes and get an entry only here.
    for (const auto& [c, name] : named) escapes.set(text::ascii::byteOf(c), name);
    return escapes;
}

// Built on first use and shared afterwards. C++ makes the initialisation of a local static
// thread-safe, which matters because writeSearchTsv converts on a second thread. Backslash is
// escaped as well, so that a backslash followed by "t" in a title comes out as "\\t" and cannot be
// mistaken for a tab.
const text::AsciiEscapes& tsvEscapes() {
    static const text::AsciiEscapes table =
        escapeTable("\\x", {{'\\', "\\\\"}, {'\t', "\\t"}, {'\r', "\\r"}, {'\n', "\\n"}});
    return table;
}

const text::AsciiEscapes& jsonEscapes() {
    static const text::AsciiEscapes table = escapeTable("\\u00", {{'"', "\\\""},
                                                                  {'\\', "\\\\"},
                                                                  {'\b', "\\b"},
                                                                  {'\f', "\\f"},
                                                                  {'\n', "\\n"},
                                                                  {'\r', "\\r"},
                                                                  {'\t', "\\t"}});
    return table;
}

// `utf8` with its ASCII characters escaped as `escapes` says.
std::string escaped(std::string_view utf8, const text::AsciiEscapes& escapes) {
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const unsigned char byte = text::ascii::byteOf(c);
        // An empty entry means the character stands for itself. Bytes from 0x80 up are parts of
        // multi-byte UTF-8 characters: they are copied unchanged and must not be used as an index
        // into this ASCII table.
        if (byte < 0x80 && !escapes[byte].empty()) {
            out += escapes[byte];
        } else {
            out += c;
        }
    }
    return out;
}

// `"name": "value"` with the value converted from GBK; `name` needs no escape.
void appendMember(std::string& out, std::string_view name, std::string_view gbk) {
    out += '"';
    out += name;
    out += "\": \"";
    // Escaping has to happen during the conversion, not on the GBK bytes before it: the second
    // byte of a GBK pair can be 0x5C, the code of a backslash, and escaping it there would tear
    // the character apart.
    text::appendGbkAsUtf8(out, gbk, jsonEscapes());
    out += '"';
}

// One tab-separated field: UTF-8, escaped, on one line.
std::string cell(std::string_view gbk) {
    std::string out;
    text::appendGbkAsUtf8(out, gbk, tsvEscapes());
    return out;
}

// The fields must be escaped already, as cell() and escapedField() do. The tabs and the line feed
// added here are the raw ones a reader splits on; another inside a field would shift the columns.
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

std::string member(std::string_view name, std::string_view gbk) {
    std::string out;
    appendMember(out, name, gbk);
    return out;
}

// "target": the real address of a wrapper link, or null.
std::string targetMember(std::string_view link) {
    const handoff::RealAddress real = handoff::realAddressOf(link);
    const bool decoded = real.kind == handoff::RealAddress::Kind::Decoded;
    // jsonString() expects UTF-8, so the GBK address is converted first. The null is written
    // without quotes, otherwise a reader would take it for an address.
    return jsonString("target") + ": " + (decoded ? jsonString(text::gbkToUtf8(real.address)) : "null");
}

std::string member(std::string_view name, int number) {
    return jsonString(name) + ": " + std::to_string(number);
}

// Output built a row at a time straight into one buffer and handed on
// whenever it holds kOutputBlockBytes, so a long result is never in memory
// whole and is written in few large writes. Fields are converted into the
// buffer itself; only a field longer than kFieldStep takes a detour through
// a string of its own (a hostile page's, not a film site's).
class BlockWriter {
public:
    // Keeps a reference to the sink, which must therefore outlive the writer. The buffer is left
    // uninitialised; its first m_used bytes are the valid ones.
    explicit BlockWriter(const BlockSink& sink)
        : m_sink(sink), m_buffer(std::make_unique_for_overwrite<char[]>(kBufferBytes)) {}
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    void text(std::string_view plain) {
        while (!plain.empty()) {
            // A piece is at most one block, so room() can satisfy it from an empty buffer however
            // long the text is. A 600 KiB text goes in as 256, 256 and 88 KiB, which means a block
            // may end in the middle of a row or even of a character.
            const std::size_t piece = std::min(plain.size(), kOutputBlockBytes);
            std::memcpy(room(piece), plain.data(), piece);
            m_used += piece;
            plain.remove_prefix(piece);
        }
    }
    void number(std::size_t value) {
        char* at = room(kNumberRoom);
        // The largest 64-bit value has 20 digits, so kNumberRoom suffices and the result of
        // to_chars needs no error check. The new m_used comes from the end pointer, which stays
        // right even if room() has just emptied the buffer.
        m_used = static_cast<std::size_t>(std::to_chars(at, at + kNumberRoom, value).ptr - m_buffer.get());
    }
    void field(std::string_view gbk, const text::AsciiEscapes& escapes) {
        // The buffer reserves conversion room for kFieldStep input bytes only. A longer field is
        // converted apart and then goes through text(), which can split it.
        if (gbk.size() > kFieldStep) {
            std::string utf8;
            text::appendGbkAsUtf8(utf8, gbk, escapes);
            text(utf8);
            return;
        }
        // Room is asked for the worst case of the conversion, but m_used advances only to where
        // the writing really ended.
        m_used = static_cast<std::size_t>(
            text::writeGbkAsUtf8(room(text::gbkAsUtf8Room(gbk.size())), gbk, escapes) - m_buffer.get());
    }
    // After each row: false once a block could not be handed on.
    [[nodiscard]] bool rowDone() {
        // Handing on between rows makes blocks usually end at a row's end. A failure inside room()
        // during the row also shows up here, since m_ok keeps it.
        if (m_used >= kOutputBlockBytes) handOn();
        return m_ok;
    }
    // Has to be the last call: what is left below one block is handed on here and not by the
    // destructor. An empty buffer does not reach the sink, so an empty result writes nothing.
    [[nodiscard]] bool finish() {
        handOn();
        return m_ok;
    }

private:
    static constexpr std::size_t kFieldStep = 16 * 1024;
    static constexpr std::size_t kNumberRoom = 24;
    // The part beyond one block lets a row that starts just below the block size still take a
    // field of up to kFieldStep bytes without an early hand-on.
    static constexpr std::size_t kBufferBytes = kOutputBlockBytes + text::gbkAsUtf8Room(kFieldStep);

    // Where `bytes` more can be written; the block is handed on first when
    // they would not fit behind it.
    char* room(std::size_t bytes) {
        if (kBufferBytes - m_used < bytes) handOn();
        return m_buffer.get() + m_used;
    }
    void handOn() {
        // After the first failure the sink is not called again, but the buffer is still emptied.
        // Callers may go on writing until their next rowDone() without running out of room.
        if (m_ok && m_used > 0) m_ok = m_sink(std::string_view(m_buffer.get(), m_used));
        m_used = 0;
    }

    const BlockSink& m_sink;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    bool m_ok = true;
};

std::string_view replyName(net::ReplyKind reply) {
    switch (reply) {
        case net::ReplyKind::Page: return "page";
        case net::ReplyKind::HttpError: return "http error";
        case net::ReplyKind::NoReply: return "no reply";
        case net::ReplyKind::InvalidAddress: return "invalid address";
        case net::ReplyKind::TimedOut: return "timed out";
    }
    // Reached only by a value outside the listed enumerators.
    return "no reply";
}

}  // namespace

std::string escapedField(std::string_view utf8) { return escaped(utf8, tsvEscapes()); }

std::string jsonString(std::string_view utf8) { return '"' + escaped(utf8, jsonEscapes()) + '"'; }

bool writeSearchTsv(const RowSource& source, const BlockSink& sink) {
    // The callback is the writing side of the pipe. The BlockWriter has no locking, so it is
    // created, used and finished inside this callback alone.
    return pipeRows(source, [&sink](RowBatches& batches) {
        // The conversion table is read from iconv while the page's region is
        // still being looked for, not when the first rows wait.
        (void)text::gbkConvertedByTable();
        BlockWriter out(sink);
        const text::AsciiEscapes& escapes = tsvEscapes();
        std::size_t number = 0;
        std::vector<site::SearchRow> batch;
        while (batches.next(batch)) {
            for (const site::SearchRow& entry : batch) {
                // The number lives outside the batch loop and runs on across batches; raising it
                // first makes the first row 1.
                out.number(++number);
                for (const std::string_view field :
                     {entry.name, entry.type, entry.resource, entry.time, entry.detail}) {
                    out.text("\t");
                    out.field(field, escapes);
                }
                out.text("\n");
                if (!out.rowDone()) return false;
            }
        }
        return out.finish();
    });
}

bool writeSearchJson(const site::SearchPage& page, const BlockSink& sink) {
    BlockWriter out(sink);
    const text::AsciiEscapes& escapes = jsonEscapes();
    out.text(site::resultsFound(page) ? "{\"found\": true, \"count\": " : "{\"found\": false, \"count\": ");
    out.number(page.rows.size());
    out.text(", \"rows\": [");
    std::size_t number = 0;
    for (const site::SearchRow& entry : page.rows) {
        out.text(number == 0 ? "{\"number\": " : ", {\"number\": ");
        out.number(++number);
        // Each opening also closes the value before it. "name" follows a bare number and so starts
        // without a quote, the others start with one, and the "\"}" after the loop closes the last
        // value.
        const std::pair<std::string_view, std::string_view> members[] = {
            {", \"name\": \"", entry.name},
            {"\", \"type\": \"", entry.type},
            {"\", \"resource\": \"", entry.resource},
            {"\", \"time\": \"", entry.time},
            {"\", \"detail\": \"", entry.detail}};
        for (const auto& [opening, gbk] : members) {
            out.text(opening);
            out.field(gbk, escapes);
        }
        out.text("\"}");
        // On a failed sink the document stays unfinished, and the false result is what tells the
        // caller so.
        if (!out.rowDone()) return false;
    }
    out.text("]}\n");
    return out.finish();
}

bool writeLinksTsv(std::string_view page, const BlockSink& sink) {
    BlockWriter out(sink);
    const text::AsciiEscapes& escapes = tsvEscapes();
    int number = 0;
    // Holds back the empty line until something follows. Blocks of two links and one link give
    // rows 1 and 2, an empty line for separator 3, then row 4; separator 5 stays pending at the
    // end and is not written.
    bool separatorPending = false;
    const bool walked = site::walkDetailPage(
        page,
        [&](std::string_view title, std::string_view link) {
            // A separator shows as an empty line only between blocks.
            if (separatorPending) out.text("\n");
            separatorPending = false;
            out.number(static_cast<std::size_t>(++number));
            out.text("\t");
            out.field(title, escapes);
            out.text("\t");
            out.field(link, escapes);
            out.text("\n");
            return out.rowDone();
        },
        [&] {
            // Two separators in a row mean a block without links; the first one's empty line is
            // written now, and the second becomes the pending one.
            if (separatorPending) out.text("\n");
            separatorPending = true;
            ++number;
            return out.rowDone();
        });
    // When a callback's false has ended the walk, the rest of the buffer is not handed on.
    return walked && out.finish();
}

std::string linksTsv(const std::vector<site::DownloadBlock>& blocks) {
    std::string out;
    bool separatorPending = false;
    for (const site::LinkRow& link : site::numberedLinkRows(blocks)) {
        // A separator shows as an empty line only between blocks.
        if (separatorPending) out += '\n';
        separatorPending = link.separator;
        if (link.separator) continue;
        out += row({std::to_string(link.number), cell(link.title), cell(link.link)});
    }
    return out;
}

LinksOnly linksOnly(const std::vector<site::DownloadBlock>& blocks, bool real,
                    const handoff::HandoffSettings& settings) {
    LinksOnly out;
    for (const site::LinkRow& link : site::numberedLinkRows(blocks)) {
        if (link.separator || link.link.empty()) continue;
        // Links are checked one at a time, so that a refusal can be matched to this row's number.
        handoff::DownloadList list =
            handoff::downloadListOf({std::string(link.link)}, listedAddress(real), settings);
        if (!list.refused.empty()) {
            handoff::RefusedLink& refused = list.refused.front();
            out.refused.push_back({link.number, std::move(refused.link), std::move(refused.reason)});
            continue;
        }
        out.text += text::gbkToUtf8(list.text);
    }
    return out;
}

std::string linksJson(const std::vector<site::DownloadBlock>& blocks) {
    std::string out = "{";
    out += member("count", site::linkCount(blocks)) + ", " + jsonString("blocks") + ": [[";
    bool firstInBlock = true;
    const std::vector<site::LinkRow> rows = site::numberedLinkRows(blocks);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const site::LinkRow& link = rows[i];
        if (link.separator) {
            // Another row after a separator means another block, so its array is opened at once.
            // Behind the last separator only this block is closed, and the outer array is closed
            // at the return.
            out += i + 1 < rows.size() ? "], [" : "]";
            firstInBlock = true;
            continue;
        }
        if (!firstInBlock) out += ", ";
        firstInBlock = false;
        out += '{';
        out += member("number", link.number) + ", " + member("title", link.title) + ", " +
               member("link", link.link) + ", " + targetMember(link.link) + "}";
    }
    if (rows.empty()) out.pop_back();  // no block: "[]", not "[[]"
    return out + "]}\n";
}

bool writeLinksJson(std::string_view page, const BlockSink& sink) {
    // The count leads the document: one walk to count, one to write.
    int count = 0;
    (void)site::walkDetailPage(
        page, [&](std::string_view, std::string_view) { return ++count, true; }, [] { return true; });
    BlockWriter out(sink);
    const text::AsciiEscapes& escapes = jsonEscapes();
    out.text("{\"count\": ");
    out.number(static_cast<std::size_t>(count));
    out.text(", \"blocks\": [");
    int number = 0;
    bool firstBlock = true;
    bool blockOpen = false;
    bool firstInBlock = true;
    // A block is opened by its first link, or by its separator if it has none. The streamed walk
    // does not tell beforehand whether another block follows, so opening one early could leave an
    // extra "[]" at the end.
    const auto openBlock = [&] {
        if (blockOpen) return;
        out.text(firstBlock ? "[" : ", [");
        firstBlock = false;
        blockOpen = true;
        firstInBlock = true;
    };
    const bool walked = site::walkDetailPage(
        page,
        [&](std::string_view title, std::string_view link) {
            openBlock();
            out.text(firstInBlock ? "{\"number\": " : ", {\"number\": ");
            firstInBlock = false;
            out.number(static_cast<std::size_t>(++number));
            out.text(", \"title\": \"");
            out.field(title, escapes);
            out.text("\", \"link\": \"");
            out.field(link, escapes);
            out.text("\", \"target\": ");
            const handoff::RealAddress real = handoff::realAddressOf(link);
            if (real.kind == handoff::RealAddress::Kind::Decoded) {
                out.text("\"");
                out.field(real.address, escapes);
                out.text("\"}");
            } else {
                out.text("null}");
            }
            return out.rowDone();
        },
        [&] {
            // For a block without links this opens the array just to close it, giving "[]" as
            // linksJson does.
            openBlock();
            out.text("]");
            blockOpen = false;
            ++number;
            return out.rowDone();
        });
    out.text("]}\n");
    return walked && out.finish();
}

bool writeLinksOnly(std::string_view page, bool real, const handoff::HandoffSettings& settings,
                    const BlockSink& sink, const std::function<void(const RefusedRow&)>& refused) {
    BlockWriter out(sink);
    int number = 0;
    const bool walked = site::walkDetailPage(
        page,
        [&](std::string_view, std::string_view link) {
            // Raised before the checks, so empty and refused links use up their number too and a
            // RefusedRow agrees with the numbers in the other listings.
            ++number;
            if (link.empty()) return true;
            handoff::DownloadList list =
                handoff::downloadListOf({std::string(link)}, listedAddress(real), settings);
            if (!list.refused.empty()) {
                // The refusal is reported at once, while accepted links before it may still wait
                // in the buffer. Returning true keeps the walk going: one refused link does not
                // end the list.
                refused(
                    {number, std::move(list.refused.front().link), std::move(list.refused.front().reason)});
                return true;
            }
            // An empty escape table leaves ASCII as it is. This text is read by a downloader, for
            // which an escaped backslash would be a different address.
            out.field(list.text, text::AsciiEscapes{});
            return out.rowDone();
        },
        [&] {
            ++number;
            return true;
        });
    return walked && out.finish();
}

std::string sendLine(int number, std::string_view sentGbk, std::string_view summary) {
    // The two texts differ in encoding: `sentGbk` is converted by cell(), while `summary` is UTF-8
    // already and is only escaped.
    return row({std::to_string(number), cell(sentGbk), escapedField(summary)});
}

std::string refusedMessage(const RefusedRow& row) {
    return "link " + std::to_string(row.number) + " refused (" + row.reason + "): " + quoted(row.link);
}

std::string errorJson(net::ReplyKind reply, int status, std::string_view message, std::string_view reason,
                      std::string_view detail) {
    // The optional members can bring their own trailing comma because "reply" and "status" are
    // written in every case and follow them.
    std::string json = "{";
    if (!detail.empty()) json += jsonString("detail") + ": " + jsonString(detail) + ", ";
    json += jsonString("error") + ": " + jsonString(message) + ", ";
    if (!reason.empty()) json += jsonString("reason") + ": " + jsonString(reason) + ", ";
    return json + jsonString("reply") + ": " + jsonString(replyName(reply)) + ", " +
           member("status", status) + "}\n";
}

}  // namespace lumvar::cli
