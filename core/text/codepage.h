// Percent-encoding and code-page conversion on glibc iconv.
//
// Code page 936 is GBK ("CP936" to iconv, which decodes 0x80 as the euro sign),
// 65001 is UTF-8, 54936 GB18030 (GBK's two-byte characters and four-byte ones
// for the rest of Unicode). GBK to UTF-8, the direction every scraped text takes on its
// way out, runs on a table read once from iconv (every single byte and every
// two-byte pair) and gives exactly iconv's bytes. The UTF-16 form is a byte buffer of little-endian code
// units. A character the target code page cannot hold becomes "?" instead of ending the conversion; a byte
// sequence that is not valid in the source code page becomes U+FFFD (or "?" in a code page without it). An
// unknown code page gives the empty result.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/text/text_ops.h"

namespace lumvar::text {

inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageGb18030 = 54936;

// How percentEncode writes a text.
struct UrlEncoding {
    // Unreserved: the bytes '-', '.', '0'-'9', 'A'-'Z', 'a'-'z' stay as they
    // are; every other byte is encoded.
    enum class Keep { Nothing, Unreserved };
    // Whose bytes are encoded: the GBK text's own, or those of its UTF-8 form.
    enum class Charset { Gbk, Utf8 };

    Keep keep = Keep::Nothing;
    Charset charset = Charset::Gbk;
};

// Each byte as '%' and two upper-case hex digits, but for those `encoding`
// keeps. "" gives "".
[[nodiscard]] std::string percentEncode(std::string_view text, UrlEncoding encoding = {});

// percentEncode with `keepUnreserved` for Keep::Unreserved and `utf8First` for
// Charset::Utf8.
[[nodiscard]] std::string urlEncode(std::string_view text, bool keepUnreserved = false,
                                    bool utf8First = false);

// GBK text to the UTF-8 bytes of the same characters.
[[nodiscard]] std::string ansiToUtf8(std::string_view text);

// The text's UTF-16LE code units read in `codePage`, followed by one zero unit.
[[nodiscard]] Bytes ansiToWide(std::string_view text, int codePage = kCodePageUtf8);

// UTF-16LE code units up to the first zero unit, written in `codePage`.
[[nodiscard]] std::string wideToNarrow(std::string_view utf16le, int codePage = kCodePageGbk);

// Convenience for the boundaries: GBK <-> UTF-8 without the zero unit dance.
// NUL bytes are characters like any other here.
[[nodiscard]] std::string gbkToUtf8(std::string_view gbk);
[[nodiscard]] std::string utf8ToGbk(std::string_view utf8);

inline constexpr std::size_t kLongestAsciiEscape = 8;

// What an ASCII character of a GBK text becomes in UTF-8 output: the text set
// for character c (below 0x80), when not empty, is written in place of c (a
// byte of a two-byte character is never one). At most kLongestAsciiEscape
// bytes each, copied into the table. Beside the texts the table keeps which
// printable characters (0x20-0x7E) have one, so the conversion can tell whole
// runs of characters that are written as they are.
class AsciiEscapes {
public:
    // The most printable characters with an escape for which the conversion
    // still copies runs; a table with more is converted a byte at a time.
    static constexpr std::size_t kPrintableSlots = 4;

    // Nothing escaped.
    AsciiEscapes();

    // From now on `text` is written in place of `c`; "" (or c itself) writes
    // `c` as it is.
    void set(unsigned char c, std::string_view text);

    // The escape of `c`; "" when it is written as it is.
    [[nodiscard]] std::string_view operator[](unsigned char c) const;

    // What `c` is written as, its escape or itself, in the first
    // writtenLength(c) of kLongestAsciiEscape bytes (so all of them can be
    // copied in one move).
    [[nodiscard]] const char* written(unsigned char c) const { return m_written[c & 0x7F].data(); }
    [[nodiscard]] std::size_t writtenLength(unsigned char c) const { return m_writtenLengths[c & 0x7F]; }

    // The printable characters with an escape, each 16 times over (a block
    // of lanes to compare with), in the first slots and 0 in the rest; false
    // when there are more than kPrintableSlots of them.
    [[nodiscard]] bool fewEscapedPrintables() const { return m_fewPrintables; }
    [[nodiscard]] const unsigned char* escapedPrintableLanes(std::size_t slot) const {
        return m_printableLanes[slot].data();
    }

private:
    std::array<std::array<char, kLongestAsciiEscape>, 128> m_written{};
    std::array<unsigned char, 128> m_writtenLengths{};
    std::array<std::array<unsigned char, 16>, kPrintableSlots> m_printableLanes{};
    bool m_fewPrintables = true;
};

// The most bytes the UTF-8 of `gbkBytes` bytes of GBK takes, escapes included.
[[nodiscard]] constexpr std::size_t gbkAsUtf8Room(std::size_t gbkBytes) {
    return gbkBytes * (kLongestAsciiEscape > 3 ? kLongestAsciiEscape : 3);
}

// Appends gbkToUtf8(gbk) to `out`, each ASCII character written as `escapes`
// gives it; no intermediate string.
void appendGbkAsUtf8(std::string& out, std::string_view gbk, const AsciiEscapes& escapes);
void appendGbkAsUtf8(std::string& out, std::string_view gbk);
// The same written at `dest`, which has room for gbkAsUtf8Room(gbk.size())
// bytes; returns the end of what was written. The bytes between that end and
// the end of the room may be overwritten too (runs are stored a whole vector
// at a time); nothing is read past the end of `gbk`.
char* writeGbkAsUtf8(char* dest, std::string_view gbk, const AsciiEscapes& escapes);

// True when GBK is converted by the table; false when iconv gave something the
// table cannot hold, and iconv converts instead.
[[nodiscard]] bool gbkConvertedByTable();

// gbkToUtf8 as iconv computes it character by character: the reference the
// table is read from, kept for the check that both agree.
[[nodiscard]] std::string gbkToUtf8ByIconv(std::string_view gbk);

}  // namespace lumvar::text
