#include "text/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "text/ascii.h"

namespace lumvar {

namespace {

constexpr const char* kUtf16Name = "UTF-16LE";
constexpr std::string_view kWideReplacement = "\xFD\xFF";  // U+FFFD, little-endian
constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

[[nodiscard]] const char* iconvNameOf(int codePage) {
    switch (codePage) {
    case kCodePageGbk:
        return "CP936";
    case kCodePageUtf8:
        return "UTF-8";
    default:
        return nullptr;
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
    thread_local std::unique_ptr<IconvHandle> cache[2][2];
    auto& slot = cache[codePage == kCodePageGbk ? 0 : 1][direction == Direction::ToWide ? 0 : 1];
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
    return runIconv(descriptor, text, [](std::string_view) {
        return Recovery{1, kWideReplacement};
    });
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
    if (text.empty()) {
        return {};
    }
    std::string converted;
    std::string_view bytes = text;
    if (utf8First) {
        converted = ansiToUtf8(text);
        bytes = converted;
    }
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const unsigned char byte = ascii::byteOf(c);
        if (keepUnreserved && isUnreserved(byte)) {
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

std::string gbkToUtf8(std::string_view gbk) {
    return encodeFromWide(decodeToWide(gbk, kCodePageGbk), kCodePageUtf8);
}

std::string utf8ToGbk(std::string_view utf8) {
    return encodeFromWide(decodeToWide(utf8, kCodePageUtf8), kCodePageGbk);
}

}  // namespace lumvar
