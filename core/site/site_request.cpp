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

// Whether GB18030 bytes read the same as GBK: no four-byte character (a lead
// byte and a digit) and no lead byte 0x80 or 0xFF. A block of 64 bytes at a
// time, its lead bytes from the character starts (text/gbk_parity.h).
bool gb18030ReadsAsGbk(std::string_view text) {
    using L = text::simd::BaseLanes;
    std::uint64_t carry = 0;
    std::uint64_t leadBefore = 0;  // the previous block's last byte leads
    const bool fourByte = detail::forEachBlock<detail::kBlock>(
        reinterpret_cast<const unsigned char*>(text.data()), text.size(),
        [&](const unsigned char* block, std::size_t, std::uint64_t inText) LUMVAR_INLINE_LANES {
            const std::uint64_t high = text::detail::highBits<L>(block) & inText;
            const std::uint64_t leads = high & ~text::detail::secondHalves(high, carry);
            const std::uint64_t digitTrails = ((leads << 1) | leadBefore) & digitBits<L>(block) & inText;
            leadBefore = leads >> 63;
            return (digitTrails | (leads & oddLeadBits<L>(block))) != 0;
        });
    return !fourByte;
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
    body.resize(text::bytesToText(body).size());
    switch (encoding) {
        case Encoding::Gbk: return std::move(body);
        case Encoding::Utf8:
            if (isAscii(body)) return std::move(body);
            return text::utf8ToGbk(body);
        case Encoding::Gb18030:
            if (gb18030ReadsAsGbk(body)) return std::move(body);
            return text::wideToNarrow(text::ansiToWide(body, text::kCodePageGb18030), text::kCodePageGbk);
    }
    return std::move(body);
}

}  // namespace lumvar::site
