#include "core/site/site_request.h"

#include <algorithm>
#include <utility>

#include "core/text/codepage.h"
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
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Whether GB18030 bytes read the same as GBK: no four-byte character (a lead
// byte and a digit) and no 0x80 or 0xFF byte, which GBK reads otherwise.
bool gb18030ReadsAsGbk(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            ++at;
            continue;
        }
        if (byte == 0x80 || byte == 0xFF) return false;
        if (at + 1 < text.size()) {
            const auto trail = static_cast<unsigned char>(text[at + 1]);
            if (trail >= '0' && trail <= '9') return false;
        }
        at += 2;
    }
    return true;
}

}  // namespace

std::string encodeKeyword(Encoding encoding, std::string_view gbkKeyword) {
    switch (encoding) {
        case Encoding::Gbk: return urlEncode(gbkKeyword, true, false);
        case Encoding::Utf8: return urlEncode(gbkKeyword, true, true);
        case Encoding::Gb18030:
            if (gb18030ReadsAsGbk(gbkKeyword)) return urlEncode(gbkKeyword, true, false);
            return urlEncode(wideToNarrow(ansiToWide(gbkKeyword, kCodePageGbk), kCodePageGb18030), true, false);
    }
    return urlEncode(gbkKeyword, true, false);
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
    body.resize(bytesToText(body).size());
    switch (encoding) {
        case Encoding::Gbk: return std::move(body);
        case Encoding::Utf8:
            if (isAscii(body)) return std::move(body);
            return utf8ToGbk(body);
        case Encoding::Gb18030:
            if (gb18030ReadsAsGbk(body)) return std::move(body);
            return wideToNarrow(ansiToWide(body, kCodePageGb18030), kCodePageGbk);
    }
    return std::move(body);
}

}  // namespace lumvar::site
