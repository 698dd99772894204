#include "core/text/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/text/ascii.h"
#include "core/text/simd.h"

namespace lumvar::text {

namespace {

constexpr const char* kUtf16Name = "UTF-16LE";
constexpr std::string_view kWideReplacement = "\xFD\xFF";  // U+FFFD, little-endian
constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

[[nodiscard]] const char* iconvNameOf(int codePage) {
    switch (codePage) {
        case kCodePageGbk: return "CP936";
        case kCodePageUtf8: return "UTF-8";
        case kCodePageGb18030: return "GB18030";
        default: return nullptr;
    }
}

class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_descriptor(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (valid()) {
            iconv_close(m_descriptor);
        }
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    [[nodiscard]] bool valid() const { return m_descriptor != reinterpret_cast<iconv_t>(-1); }
    [[nodiscard]] iconv_t get() const { return m_descriptor; }

private:
    iconv_t m_descriptor;
};

enum class Direction { ToWide, FromWide };

// A descriptor carries shift state between calls and must never be used by
// two threads at once, so each thread keeps its own, reset before every use.
// Null when iconv lacks the conversion.
[[nodiscard]] iconv_t descriptorFor(int codePage, Direction direction) {
    const char* name = iconvNameOf(codePage);
    if (name == nullptr) {
        return nullptr;
    }
    thread_local std::unique_ptr<IconvHandle> cache[3][2];
    const int page = codePage == kCodePageGbk ? 0 : codePage == kCodePageUtf8 ? 1 : 2;
    auto& slot = cache[page][direction == Direction::ToWide ? 0 : 1];
    if (!slot) {
        slot = direction == Direction::ToWide ? std::make_unique<IconvHandle>(kUtf16Name, name)
                                              : std::make_unique<IconvHandle>(name, kUtf16Name);
    }
    if (!slot->valid()) {
        return nullptr;
    }
    iconv(slot->get(), nullptr, nullptr, nullptr, nullptr);
    return slot->get();
}

struct Recovery {
    std::size_t skip;          // input bytes to step over
    std::string_view replace;  // output written in their place
};

// Converts all of `input`; where iconv stops on a sequence it cannot convert,
// `recover` says how to step over it instead of ending the conversion.
template <typename Recover>
[[nodiscard]] std::string runIconv(iconv_t descriptor, std::string_view input, Recover recover) {
    std::string out(input.size() * 2 + 16, '\0');
    std::size_t used = 0;
    // glibc's iconv takes char** but only reads the input.
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    const auto append = [&](std::string_view bytes) {
        if (out.size() - used < bytes.size()) {
            out.resize(out.size() * 2 + bytes.size());
        }
        std::memcpy(out.data() + used, bytes.data(), bytes.size());
        used += bytes.size();
    };
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t result = iconv(descriptor, &in, &inLeft, &outPtr, &outLeft);
        used = static_cast<std::size_t>(outPtr - out.data());
        if (result != static_cast<std::size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        if (errno != EILSEQ && errno != EINVAL) {
            break;
        }
        const Recovery step = recover(std::string_view(in, inLeft));
        const std::size_t skip = std::min(step.skip, inLeft);
        in += skip;
        inLeft -= skip;
        append(step.replace);
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
}

// Bytes in `codePage` to UTF-16LE; a byte that starts no valid character
// becomes U+FFFD.
[[nodiscard]] std::string decodeToWide(std::string_view text, int codePage) {
    if (text.empty()) {
        return {};
    }
    iconv_t descriptor = descriptorFor(codePage, Direction::ToWide);
    if (descriptor == nullptr) {
        return {};
    }
    return runIconv(descriptor, text, [](std::string_view) { return Recovery{1, kWideReplacement}; });
}

[[nodiscard]] unsigned unitAt(std::string_view wide, std::size_t offset) {
    return ascii::byteOf(wide[offset]) | (static_cast<unsigned>(ascii::byteOf(wide[offset + 1])) << 8);
}

[[nodiscard]] bool isHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
[[nodiscard]] bool isLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-16LE (even length) to `codePage`: a character the code page lacks
// becomes "?"; a lone surrogate becomes U+FFFD where the code page has it.
[[nodiscard]] std::string encodeFromWide(std::string_view wide, int codePage) {
    if (wide.empty()) {
        return {};
    }
    iconv_t descriptor = descriptorFor(codePage, Direction::FromWide);
    if (descriptor == nullptr) {
        return {};
    }
    const std::string_view invalid = codePage == kCodePageUtf8 ? kUtf8Replacement : "?";
    return runIconv(descriptor, wide, [invalid](std::string_view rest) {
        if (rest.size() < 2) {
            return Recovery{rest.size(), {}};
        }
        const unsigned unit = unitAt(rest, 0);
        if (isHighSurrogate(unit) && rest.size() >= 4 && isLowSurrogate(unitAt(rest, 2))) {
            return Recovery{4, "?"};
        }
        if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            return Recovery{2, invalid};
        }
        return Recovery{2, "?"};
    });
}

// The code units before the first zero unit; an odd last byte is no unit.
[[nodiscard]] std::string_view unitsBeforeZero(std::string_view wide) {
    const std::size_t units = wide.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        if (wide[2 * i] == '\0' && wide[2 * i + 1] == '\0') {
            return wide.substr(0, 2 * i);
        }
    }
    return wide.substr(0, 2 * units);
}

[[nodiscard]] bool isUnreserved(unsigned char byte) {
    const char c = static_cast<char>(byte);
    return ascii::isAlnum(c) || c == '-' || c == '.';
}

}  // namespace

std::string urlEncode(std::string_view text, bool keepUnreserved, bool utf8First) {
    using Keep = UrlEncoding::Keep;
    using Charset = UrlEncoding::Charset;
    return percentEncode(text, {.keep = keepUnreserved ? Keep::Unreserved : Keep::Nothing,
                                .charset = utf8First ? Charset::Utf8 : Charset::Gbk});
}

std::string percentEncode(std::string_view text, UrlEncoding encoding) {
    if (text.empty()) {
        return {};
    }
    std::string converted;
    std::string_view bytes = text;
    if (encoding.charset == UrlEncoding::Charset::Utf8) {
        converted = ansiToUtf8(text);
        bytes = converted;
    }
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const unsigned char byte = ascii::byteOf(c);
        if (encoding.keep == UrlEncoding::Keep::Unreserved && isUnreserved(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHexDigits[byte >> 4]);
            out.push_back(kHexDigits[byte & 0xF]);
        }
    }
    return out;
}

std::string ansiToUtf8(std::string_view text) {
    return wideToNarrow(ansiToWide(text, kCodePageGbk), kCodePageUtf8);
}

Bytes ansiToWide(std::string_view text, int codePage) {
    if (iconvNameOf(codePage) == nullptr) {
        return {};
    }
    // The text is converted with its terminator, so it ends at a NUL byte.
    Bytes wide = decodeToWide(bytesToText(text), codePage);
    wide.append(2, '\0');
    return wide;
}

std::string wideToNarrow(std::string_view utf16le, int codePage) {
    return encodeFromWide(unitsBeforeZero(utf16le), codePage);
}

std::string gbkToUtf8ByIconv(std::string_view gbk) {
    return encodeFromWide(decodeToWide(gbk, kCodePageGbk), kCodePageUtf8);
}

namespace {

// A character's UTF-8 bytes packed for the table: the bytes in the low three
// bytes, their count in the high one. Never zero.
[[nodiscard]] std::uint32_t packedUtf8(unsigned unit) {
    if (unit < 0x80) return unit | (1U << 24);
    if (unit < 0x800) return (0xC0 | (unit >> 6)) | ((0x80 | (unit & 0x3F)) << 8) | (2U << 24);
    return (0xE0 | (unit >> 12)) | ((0x80 | ((unit >> 6) & 0x3F)) << 8) | ((0x80 | (unit & 0x3F)) << 16) |
           (3U << 24);
}

// GBK as iconv decodes it, read once: every byte 0x80-0xFF on its own and every
// pair of such a lead byte with a trail byte 0x40-0xFE. A byte below 0x80 is
// the ASCII character; iconv takes a pair whenever the two bytes are one
// character and otherwise the lead byte alone (U+FFFD when it is none), so
// these entries decide every position of every text. The test sweeps every
// pair and random texts against iconv itself.
class GbkTable {
public:
    GbkTable() : m_pairs(128 * 256, 0) { m_complete = readSingles() && readPairs(); }

    // False when iconv gave something the table cannot hold (a missing
    // converter, a character outside the BMP); then iconv converts.
    [[nodiscard]] bool complete() const { return m_complete; }
    [[nodiscard]] std::uint32_t single(unsigned byte) const { return m_singles[byte & 0x7F]; }
    // The packed UTF-8 of each pair, index (lead & 0x7F) << 8 | trail; 0 where
    // the two bytes are no character.
    [[nodiscard]] const std::uint32_t* pairs() const { return m_pairs.data(); }

private:
    [[nodiscard]] static bool isBmpCharacter(unsigned unit) { return unit < 0xD800 || unit > 0xDFFF; }

    bool readSingles() {
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            const char c = static_cast<char>(byte);
            const std::string wide = decodeToWide(std::string_view(&c, 1), kCodePageGbk);
            if (wide.size() != 2 || !isBmpCharacter(unitAt(wide, 0))) return false;
            m_singles[byte & 0x7F] = packedUtf8(unitAt(wide, 0));
        }
        return true;
    }

    // One iconv run per lead byte over all its pairs; a pair iconv refuses is
    // stepped over as a whole, so every pair is read on its own.
    bool readPairs() {
        iconv_t descriptor = descriptorFor(kCodePageGbk, Direction::ToWide);
        if (descriptor == nullptr) return false;
        constexpr unsigned kFirstTrail = 0x40;
        constexpr unsigned kLastTrail = 0xFE;
        for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
            // A byte that is a character alone never starts a pair.
            if (single(lead) != packedUtf8(0xFFFD)) continue;
            std::string input;
            for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
                input += static_cast<char>(lead);
                input += static_cast<char>(trail);
            }
            std::string wide(input.size(), '\0');
            char* in = input.data();
            std::size_t inLeft = input.size();
            while (inLeft > 0) {
                char* out = wide.data();
                std::size_t outLeft = wide.size();
                const char* from = in;
                const std::size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
                const std::size_t read = static_cast<std::size_t>(in - from);
                const std::size_t units = static_cast<std::size_t>(out - wide.data()) / 2;
                if (read % 2 != 0 || units != read / 2) return false;
                const std::size_t firstPair = static_cast<std::size_t>(from - input.data()) / 2;
                for (std::size_t k = 0; k < units; ++k) {
                    const unsigned unit = unitAt(wide, 2 * k);
                    if (!isBmpCharacter(unit)) return false;
                    m_pairs[((lead & 0x7F) << 8) | (kFirstTrail + firstPair + k)] = packedUtf8(unit);
                }
                if (result != static_cast<std::size_t>(-1)) break;
                if (errno != EILSEQ && errno != EINVAL) return false;
                in += 2;
                inLeft -= 2;
                iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return true;
    }

    std::vector<std::uint32_t> m_pairs;
    std::array<std::uint32_t, 128> m_singles{};
    bool m_complete = false;
};

const GbkTable& gbkTable() {
    static const GbkTable table;
    return table;
}

// Input bytes converted per step of appendGbkAsUtf8: the step's output fits a
// buffer on the stack.
constexpr std::size_t kStepBytes = 512;

// The UTF-8 of an ASCII character is the character, so a run of them that
// needs no escape is copied as it is, a block of 16 bytes at a time: up to 16
// bytes are loaded (never past the end given), all 16 stored at the output,
// and both advance by the bytes at the block's start that need nothing else.
// What the store wrote past them is written over by what follows, or lies in
// the room the caller gave: a block starts only where at least kShortest
// bytes are left, and each of those has room for kLongestAsciiEscape bytes.
// Built on SSE2 (little-endian); elsewhere every byte takes the loop below.
#if defined(__SSE2__)
constexpr bool kCopyRuns = true;
#else
constexpr bool kCopyRuns = false;
#endif

template <bool kEscaped>
class RunCopier {
public:
    using Block = simd::Lanes<16>;
    using V = Block::V;
    static constexpr std::size_t kShortest = 4;
    static_assert(kShortest * kLongestAsciiEscape >= Block::kWidth, "a block's store fits the room");

    // Without escapes every ASCII byte is copied; with them every printable
    // one the table leaves alone (none when it escapes too many to compare).
    explicit RunCopier(const AsciiEscapes* escapes) : m_escapes(escapes) {}

    [[nodiscard]] bool enabled() const {
        if constexpr (kEscaped) return m_escapes->fewEscapedPrintables();
        return true;
    }

    // Copies the bytes that need no escape at the start of the `left` bytes
    // (at least kShortest) at `from` to `to`; returns how many (16 at most).
    [[gnu::always_inline]] std::size_t copy(const unsigned char* from, std::size_t left, char* to) const {
        std::uint32_t stops = 0;
        V block;
        if (left >= Block::kWidth) {
            block = Block::load(from);
        } else {
            block = loadShort(from, left);
            stops = 1U << left;
        }
        std::memcpy(to, &block, Block::kWidth);
        return static_cast<std::size_t>(__builtin_ctz(stops | ~plainLanes(block)));
    }

private:
    // Vector attributes bind to a typedef's declarator (see text/simd.h).
    typedef signed char Signed __attribute__((vector_size(16)));    // NOLINT(modernize-use-using)
    typedef std::uint64_t Halves __attribute__((vector_size(16)));  // NOLINT(modernize-use-using)

    // The `left` (kShortest to 15) bytes at `from` in the low lanes, 0 above,
    // read as two overlapping words each side of the middle.
    [[gnu::always_inline]] static V loadShort(const unsigned char* from, std::size_t left) {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        if (left > 8) {
            std::memcpy(&low, from, 8);
            std::memcpy(&high, from + left - 8, 8);
            high >>= 8 * (16 - left);
        } else {
            std::uint32_t first = 0;
            std::uint32_t last = 0;
            std::memcpy(&first, from, 4);
            std::memcpy(&last, from + left - 4, 4);
            low = first | ((std::uint64_t{last} >> (8 * (8 - left))) << 32);
        }
        return (V)(Halves{low, high});
    }

    // One bit per lane, set where the byte is copied as it is.
    [[gnu::always_inline]] std::uint32_t plainLanes(V block) const {
        if constexpr (kEscaped) {
            // Signed, the bytes from 0x80 up are below 0: one compare leaves
            // the printable bytes and DEL.
            V plain = (V)((Signed)block > 0x1F) & ~Block::eq(block, Block::splat(0x7F));
            // An empty slot holds 0, which is no printable byte anyway.
            for (std::size_t k = 0; k < AsciiEscapes::kPrintableSlots; ++k) {
                plain &= ~Block::eq(block, Block::load(m_escapes->escapedPrintableLanes(k)));
            }
            return static_cast<std::uint32_t>(Block::mask(plain));
        } else {
            return ~static_cast<std::uint32_t>(Block::mask(block)) & 0xFFFF;
        }
    }

    const AsciiEscapes* m_escapes;
};

// Converts gbk from `at` until `stop` is reached or passed (by the second byte
// of a pair), writing at `dest`, which has room for gbkAsUtf8Room bytes of
// what it reads. Returns where it stopped.
template <bool kEscaped>
[[gnu::always_inline]] inline std::size_t convertStep(const GbkTable& table, std::string_view gbk,
                                                      std::size_t at, std::size_t stop, char*& dest,
                                                      const AsciiEscapes* escapes) {
    using Runs = RunCopier<kEscaped>;
    const auto* bytes = reinterpret_cast<const unsigned char*>(gbk.data());
    // Held in locals: the bytes written through `to` could alias the table's
    // and the escapes' members, which the compiler would then read again for
    // every character.
    const std::uint32_t* pairs = table.pairs();
    const Runs runs(escapes);
    const bool copyRuns = kCopyRuns && runs.enabled();
    char* to = dest;
    while (at < stop) {
        unsigned byte = bytes[at];
        // Nested rather than one condition: fewer instructions, as measured.
        if (byte < 0x80) {
            if (copyRuns && stop - at >= Runs::kShortest) {
                const std::size_t copied = runs.copy(bytes + at, stop - at, to);
                at += copied;
                to += copied;
                if (copied == Runs::Block::kWidth) continue;
                // The block ended at the end of the input or at a byte that
                // is no plain character: that byte takes the paths below.
                if (at == stop) break;
                byte = bytes[at];
            }
        }
        if (byte < 0x80) {
            if constexpr (kEscaped) {
                // The character or its escape, copied in one move.
                std::memcpy(to, escapes->written(byte), kLongestAsciiEscape);
                to += escapes->writtenLength(byte);
            } else {
                *to++ = static_cast<char>(byte);
            }
            ++at;
            continue;
        }
        std::uint32_t code = at + 1 < gbk.size() ? pairs[((byte & 0x7F) << 8) | bytes[at + 1]] : 0;
        if (code != 0) {
            at += 2;
        } else {
            code = table.single(byte);
            at += 1;
        }
        if constexpr (std::endian::native == std::endian::little) {
            // The count in the fourth byte lands past the character, in the
            // room its input byte or bytes give.
            std::memcpy(to, &code, 4);
        } else {
            to[0] = static_cast<char>(code & 0xFF);
            to[1] = static_cast<char>((code >> 8) & 0xFF);
            to[2] = static_cast<char>((code >> 16) & 0xFF);
        }
        to += code >> 24;
    }
    dest = to;
    return at;
}

// iconv's UTF-8 has a byte below 0x80 only where the text had that ASCII
// character, so escaping its output is escaping the characters.
template <typename Put>
void convertByIconv(std::string_view gbk, const AsciiEscapes* escapes, Put put) {
    for (const char c : gbkToUtf8ByIconv(gbk)) {
        const unsigned char byte = ascii::byteOf(c);
        if (escapes != nullptr && byte < 0x80 && !(*escapes)[byte].empty()) {
            put((*escapes)[byte]);
        } else {
            put(std::string_view(&c, 1));
        }
    }
}

template <bool kEscaped>
void appendConverted(std::string& out, std::string_view gbk, const AsciiEscapes* escapes) {
    const GbkTable& table = gbkTable();
    if (!table.complete()) {
        convertByIconv(gbk, escapes, [&out](std::string_view piece) { out += piece; });
        return;
    }
    char buffer[gbkAsUtf8Room(kStepBytes + 1)];
    std::size_t at = 0;
    while (at < gbk.size()) {
        char* end = buffer;
        at = convertStep<kEscaped>(table, gbk, at, std::min(gbk.size(), at + kStepBytes), end, escapes);
        out.append(buffer, static_cast<std::size_t>(end - buffer));
    }
}

}  // namespace

AsciiEscapes::AsciiEscapes() {
    for (unsigned c = 0; c < 0x80; ++c) set(static_cast<unsigned char>(c), {});
}

void AsciiEscapes::set(unsigned char c, std::string_view text) {
    assert(c < 0x80 && text.size() <= kLongestAsciiEscape);
    c &= 0x7F;
    if (text.empty()) text = std::string_view(reinterpret_cast<const char*>(&c), 1);
    m_written[c] = {};
    text.copy(m_written[c].data(), text.size());
    m_writtenLengths[c] = static_cast<unsigned char>(text.size());

    m_printableLanes = {};
    std::size_t count = 0;
    for (unsigned printable = 0x20; printable < 0x7F; ++printable) {
        const auto byte = static_cast<unsigned char>(printable);
        if ((*this)[byte].empty()) continue;
        if (count < kPrintableSlots) m_printableLanes[count].fill(byte);
        ++count;
    }
    m_fewPrintables = count <= kPrintableSlots;
}

std::string_view AsciiEscapes::operator[](unsigned char c) const {
    c &= 0x7F;
    const std::string_view text(m_written[c].data(), m_writtenLengths[c]);
    return text.size() == 1 && ascii::byteOf(text[0]) == c ? std::string_view() : text;
}

bool gbkConvertedByTable() { return gbkTable().complete(); }

void appendGbkAsUtf8(std::string& out, std::string_view gbk, const AsciiEscapes& escapes) {
    appendConverted<true>(out, gbk, &escapes);
}

char* writeGbkAsUtf8(char* dest, std::string_view gbk, const AsciiEscapes& escapes) {
    const GbkTable& table = gbkTable();
    if (!table.complete()) {
        convertByIconv(gbk, &escapes, [&dest](std::string_view piece) {
            std::memcpy(dest, piece.data(), piece.size());
            dest += piece.size();
        });
        return dest;
    }
    (void)convertStep<true>(table, gbk, 0, gbk.size(), dest, &escapes);
    return dest;
}

void appendGbkAsUtf8(std::string& out, std::string_view gbk) { appendConverted<false>(out, gbk, nullptr); }

std::string gbkToUtf8(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    appendGbkAsUtf8(out, gbk);
    return out;
}

std::string utf8ToGbk(std::string_view utf8) {
    return encodeFromWide(decodeToWide(utf8, kCodePageUtf8), kCodePageGbk);
}

}  // namespace lumvar::text
