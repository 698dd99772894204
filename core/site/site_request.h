// How a site definition's requests are made and its replies read: the search
// request from the definition's rule, the keyword in the site's encoding, and
// a page in the site's encoding converted to GBK, the core's, before it is
// scraped. No Qt.
//
// Keywords are GBK bytes. The built-in site's request is exactly
// searchAddress()'s POST with an empty body (search_flow.h).
#pragma once

#include <string>
#include <string_view>

#include "core/net/request.h"
#include "core/site/site_definition.h"

namespace lumvar::site {

// The keyword in `encoding`, percent-encoded as urlEncode keeps bytes ('-',
// '.', letters and digits as they are, every other byte as %XX).
[[nodiscard]] std::string encodeKeyword(Encoding encoding, std::string_view gbkKeyword);

struct SearchRequest {
    net::Method method = net::Method::Post;
    std::string address;
    std::string body;  // a POST's form body; empty: an empty body

    friend bool operator==(const SearchRequest&, const SearchRequest&) = default;
};

// The definition's search rule with "{site}" as `siteAddress` and
// "{keyword}" as encodeKeyword's text, in the address and the body.
[[nodiscard]] SearchRequest searchRequestFor(const SiteDefinition& site, std::string_view siteAddress,
                                             std::string_view gbkKeyword);

// The request as the session sends it: pageRequest's, with the body when
// there is one.
[[nodiscard]] net::Request netRequestOf(const SearchRequest& request);

// A reply body in `encoding` as GBK bytes, up to its first NUL byte. A
// character GBK lacks becomes "?"; a byte that is no character, U+FFFD's
// stand-in "?". A GBK page, a page of ASCII alone and a GB18030 page without
// four-byte characters keep their bytes: GB18030's two-byte characters are
// GBK's, but for the euro sign at A2E3 and some of the user-defined areas,
// which stay as GBK reads them.
[[nodiscard]] std::string pageToGbk(Encoding encoding, std::string&& body);

}  // namespace lumvar::site
