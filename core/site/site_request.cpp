#include "core/site/site_request.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/site/result_scan.h"
#include "core/text/codepage.h"
#include "core/text/gbk_parity.h"
#include "core/text/simd.h"
#include "core/text/text_ops.h"

namespace lumvar::site {

namespace {

constexpr std::string_view kSitePlaceholder = "{site}";
constexpr std::string_view kKeywordPlaceholder = "{keyword}";

std::string filledIn(std::string_view pattern, std::string_view siteAddress, std::string_view keyword) {
    std::string out;
    out.reserve(pattern.size() + siteAddress.size() + keyword.size());
    for (std::size_t at = 0; at < pattern.size();) {
        if (pattern.substr(at).starts_with(kSitePlaceholder)) {
            out += siteAddress;
            at += kSitePlaceholder.size();
        } else if (pattern.substr(at).starts_with(kKeywordPlaceholder)) {
            out += keyword;
            at += kKeywordPlaceholder.size();
        } else {
            out += pattern[at++];
        }
    }
    return out;
}

bool isAscii(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Per lane: an ASCII digit (a four-byte character's second byte), or 0x80
// or 0xFF (which GBK reads otherwise when they lead).
template <typename L>
[[gnu::always_inline]] inline std::uint64_t digitBits(const unsigned char* p) {
    return text::simd::blockMask<L>(p, [](const unsigned char* q) LUMVAR_INLINE_LANES {
        using V = typename L::V;
        return static_cast<V>(static_cast<V>(L::load(q) - L::splat('0')) < L::splat(10));
    });
}
template <typename L>
[[gnu::always_inline]] inline std::uint64_t oddLeadBits(const unsigned char* p) {
    return text::simd::blockMask<L>(p, [](const unsigned char* q) LUMVAR_INLINE_LANES {
        const auto v = L::load(q);
        return L::eq(v, L::splat(0x80)) | L::eq(v, L::splat(0xFF));
    });
}

// One block of gb18030ReadsAsGbk's walk: true when it holds a byte GBK reads
// otherwise. `leadBefore` says whether the previous block's last byte leads.
template <typename L>
[[gnu::always_inline]] inline bool blockLeavesGbk(const unsigned char* block, std::uint64_t inText,
                                                  std::uint64_t& carry, std::uint64_t& leadBefore) {
    const std::uint64_t high = text::detail::highBits<L>(block) & inText;
    const std::uint64_t leads = high & ~text::detail::secondHalves(high, carry);
    const std::uint64_t digitTrails = ((leads << 1) | leadBefore) & digitBits<L>(block) & inText;
    leadBefore = leads >> 63;
    return (digitTrails | (leads & oddLeadBits<L>(block))) != 0;
}

// Whether GB18030 bytes read the same as GBK: no four-byte character (a lead
// byte and a digit) and no lead byte 0x80 or 0xFF. A block of 64 bytes at a
// time, its lead bytes from the character starts (text/gbk_parity.h).
bool gb18030ReadsAsGbk(std::string_view text) {
    std::uint64_t carry = 0;
    std::uint64_t leadBefore = 0;
    const bool fourByte = detail::forEachBlock<detail::kBlock>(
        reinterpret_cast<const unsigned char*>(text.data()), text.size(),
        [&](const unsigned char* block, std::size_t, std::uint64_t inText) LUMVAR_INLINE_LANES {
            return blockLeavesGbk<text::simd::BaseLanes>(block, inText, carry, leadBefore);
        });
    return !fourByte;
}

// Per lane: a NUL byte.
template <typename L>
[[gnu::always_inline]] inline std::uint64_t nulBits(const unsigned char* p) {
    return text::simd::blockMask<L>(
        p, [](const unsigned char* q) LUMVAR_INLINE_LANES { return L::eq(L::load(q), L::splat(0)); });
}

// The length of a GB18030 body's text (up to its first NUL byte) and
// whether that text reads as GBK, in one pass: the NUL search and
// gb18030ReadsAsGbk's walk share their blocks.
struct Gb18030Text {
    std::size_t size;
    bool readsAsGbk;
};
template <typename L>
[[gnu::always_inline]] inline Gb18030Text readGb18030TextWith(std::string_view body) {
    std::uint64_t carry = 0;
    std::uint64_t leadBefore = 0;
    std::size_t nulAt = std::string_view::npos;
    bool fourByte = false;
    (void)detail::forEachBlock<detail::kBlock>(
        reinterpret_cast<const unsigned char*>(body.data()), body.size(),
        [&](const unsigned char* block, std::size_t offset, std::uint64_t inText) LUMVAR_INLINE_LANES {
            const std::uint64_t nul = nulBits<L>(block) & inText;
            if (nul != 0) {
                const auto at = static_cast<unsigned>(__builtin_ctzll(nul));
                nulAt = offset + at;
                inText &= (std::uint64_t{1} << at) - 1;  // the text ends at the NUL
            }
            fourByte = blockLeavesGbk<L>(block, inText, carry, leadBefore);
            return fourByte || nul != 0;
        });
    // A page to convert: its NUL, if any, is still to be found.
    if (fourByte) return {text::bytesToText(body).size(), false};
    return {nulAt == std::string_view::npos ? body.size() : nulAt, true};
}
#if LUMVAR_HAVE_AVX2
LUMVAR_AVX2 Gb18030Text readGb18030TextAvx2(std::string_view body) {
    return readGb18030TextWith<text::simd::Lanes<32>>(body);
}
#endif
Gb18030Text readGb18030Text(std::string_view body) {
#if LUMVAR_HAVE_AVX2
    if (text::simd::haveAvx2()) return readGb18030TextAvx2(body);
#endif
    return readGb18030TextWith<text::simd::BaseLanes>(body);
}

}  // namespace

std::string encodeKeyword(Encoding encoding, std::string_view gbkKeyword) {
    switch (encoding) {
        case Encoding::Gbk: return text::urlEncode(gbkKeyword, true, false);
        case Encoding::Utf8: return text::urlEncode(gbkKeyword, true, true);
        case Encoding::Gb18030:
            if (gb18030ReadsAsGbk(gbkKeyword)) return text::urlEncode(gbkKeyword, true, false);
            return text::urlEncode(
                text::wideToNarrow(text::ansiToWide(gbkKeyword, text::kCodePageGbk), text::kCodePageGb18030),
                true, false);
    }
    return text::urlEncode(gbkKeyword, true, false);
}

SearchRequest searchRequestFor(const SiteDefinition& site, std::string_view siteAddress,
                               std::string_view gbkKeyword) {
    const std::string keyword = encodeKeyword(site.encoding, gbkKeyword);
    SearchRequest request;
    request.method = site.search.method == Method::Get ? net::Method::Get : net::Method::Post;
    request.address = filledIn(site.search.address, siteAddress, keyword);
    request.body = filledIn(site.search.body, siteAddress, keyword);
    return request;
}

net::Request netRequestOf(const SearchRequest& request) {
    net::Request sent = net::pageRequest(request.address, request.method);
    if (!request.body.empty()) sent.body = request.body;
    return sent;
}

std::string pageToGbk(Encoding encoding, std::string&& body) {
    if (encoding == Encoding::Gb18030) {
        const Gb18030Text read = readGb18030Text(body);
        body.resize(read.size);
        if (read.readsAsGbk) return std::move(body);
        return text::wideToNarrow(text::ansiToWide(body, text::kCodePageGb18030), text::kCodePageGbk);
    }
    body.resize(text::bytesToText(body).size());
    if (encoding == Encoding::Utf8 && !isAscii(body)) return text::utf8ToGbk(body);
    return std::move(body);
}

}  // namespace lumvar::site
