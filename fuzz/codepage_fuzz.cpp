// URL encoding against its model, and the code-page conversions on iconv:
// any bytes in, well-formed output out, and the documented relations between
// the conversions hold.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/models.h"
#include "core/text/codepage.h"

using namespace lumvar;

namespace {

std::string modelUrlEncode(std::string_view bytes, bool keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                                b == '-' || b == '.';
        if (keep && unreserved) {
            out.push_back(c);
        } else {
            out += {'%', kHex[b >> 4], kHex[b & 15]};
        }
    }
    return out;
}

bool isUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            cp = b & 0x07;
        } else
            return false;
        if (s.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += n + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    for (const bool keep : {false, true}) {
        LUMVAR_FUZZ_CHECK(text::urlEncode(text, keep, false) == modelUrlEncode(text, keep));
        LUMVAR_FUZZ_CHECK(text::urlEncode(text, keep, true) == modelUrlEncode(text::ansiToUtf8(text), keep));
    }

    const std::string_view beforeNul = text::bytesToText(text);
    const std::string utf8 = text::ansiToUtf8(text);
    LUMVAR_FUZZ_CHECK(isUtf8(utf8));
    LUMVAR_FUZZ_CHECK(utf8 == text::gbkToUtf8(beforeNul));
    // The input as the fuzzer gave it, so that a read past its end is one
    // past the allocation; the output in a buffer of exactly the room.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<char[]> room = std::make_unique<char[]>(text::gbkAsUtf8Room(size));
    // The table gives iconv's bytes, and written with escapes it is the same
    // text with its ASCII characters escaped: with every slot of escaped
    // printable characters used (runs copied in blocks), with one more (a
    // byte at a time) and with none.
    const std::string byTable = text::gbkToUtf8(input);
    LUMVAR_FUZZ_CHECK(byTable == text::gbkToUtf8ByIconv(text));
    text::AsciiEscapes slotsFull;
    slotsFull.set('\\', "\\\\");
    slotsFull.set('"', "\\\"");
    slotsFull.set('/', "%2F");
    slotsFull.set('0', "<zero>");
    slotsFull.set('\n', "\\n");
    slotsFull.set(0x7F, "\\u007f");
    text::AsciiEscapes tooMany = slotsFull;
    tooMany.set('<', "&lt;");
    const text::AsciiEscapes none;
    const text::AsciiEscapes* const tables[] = {&slotsFull, &tooMany, &none};
    for (const text::AsciiEscapes* escapes : tables) {
        std::string escaped;
        for (const char c : byTable) {
            const auto byte = static_cast<unsigned char>(c);
            escaped +=
                byte < 0x80 && !(*escapes)[byte].empty() ? std::string((*escapes)[byte]) : std::string(1, c);
        }
        std::string appended = "x";
        text::appendGbkAsUtf8(appended, input, *escapes);
        LUMVAR_FUZZ_CHECK(appended == "x" + escaped);
        const char* end = text::writeGbkAsUtf8(room.get(), input, *escapes);
        LUMVAR_FUZZ_CHECK(std::string_view(room.get(), static_cast<std::size_t>(end - room.get())) ==
                          escaped);
    }

    for (const int codePage : {text::kCodePageGbk, text::kCodePageUtf8}) {
        const text::Bytes wide = text::ansiToWide(text, codePage);
        LUMVAR_FUZZ_CHECK(wide.size() >= 2 && wide.size() % 2 == 0);
        LUMVAR_FUZZ_CHECK(wide[wide.size() - 1] == '\0' && wide[wide.size() - 2] == '\0');
        // Raw bytes read as UTF-16: odd lengths, lone surrogates, zero units.
        (void)text::wideToNarrow(text, codePage);
    }
    LUMVAR_FUZZ_CHECK(text::ansiToWide(text, 1252).empty());
    LUMVAR_FUZZ_CHECK(text::wideToNarrow(text, 1252).empty());

    // Characters that came out of GBK go back into it and out again unchanged,
    // unless something was replaced on the way.
    if (utf8.find("\xEF\xBF\xBD") == std::string::npos) {
        LUMVAR_FUZZ_CHECK(text::gbkToUtf8(text::utf8ToGbk(utf8)) == utf8);
    }
    // Arbitrary bytes read as UTF-8 come out as GBK, and that as UTF-8 again.
    LUMVAR_FUZZ_CHECK(isUtf8(text::gbkToUtf8(text::utf8ToGbk(text))));
    return 0;
}
