/*
 * Checks how an address is split into scheme, credentials, host, port and object, and which
 * addresses are refused as a whole. One table compares each component of good addresses, and a
 * second test covers malformed ones and the length limits from both sides.
 */
#include "net/url_crack.h"

#include <gtest/gtest.h>

namespace lumvar::net {
namespace {

// Port 0 is expected for a scheme without a known default, as in the ftp row.
struct CrackRow {
    const char* name;
    std::string_view address;
    std::string_view scheme;
    std::string_view host;
    int port;
    std::string_view userName;
    std::string_view password;
    std::string_view object;
};

TEST(CrackUrlTest, TakesAnAddressApart) {
    constexpr CrackRow kRows[] = {
        {"plain", "http://h.example/a/b?c=1", "http", "h.example", 80, "", "", "/a/b?c=1"},
        {"https default port", "HTTPS://H.example", "https", "H.example", 443, "", "", "/"},
        {"port and credentials", "http://u:p@h:8080/x", "http", "h", 8080, "u", "p", "/x"},
        {"user without password", "http://u@h/", "http", "h", 80, "u", "", "/"},
        {"query after host", "http://h?q=1", "http", "h", 80, "", "", "/?q=1"},
        {"fragment dropped", "http://h/p?q#frag", "http", "h", 80, "", "", "/p?q"},
        {"dot segments", "http://h/a/./b/../c", "http", "h", 80, "", "", "/a/c"},
        {"dot-dot at top", "http://h/../a", "http", "h", 80, "", "", "/a"},
        {"trailing dot-dot", "http://h/a/b/..", "http", "h", 80, "", "", "/a/"},
        {"dots in query kept", "http://h/a?x=/../b", "http", "h", 80, "", "", "/a?x=/../b"},
        {"empty port", "http://h:/p", "http", "h", 80, "", "", "/p"},
        {"other scheme", "ftp://h/f", "ftp", "h", 0, "", "", "/f"},
        {"space kept raw", "http://h/a b", "http", "h", 80, "", "", "/a b"},
    };
    for (const CrackRow& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::optional<UrlComponents> parts = crackUrl(row.address);
        // Parsing failure ends the test here, before the components are read.
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->scheme, row.scheme);
        EXPECT_EQ(parts->host, row.host);
        EXPECT_EQ(parts->port, row.port);
        EXPECT_EQ(parts->userName, row.userName);
        EXPECT_EQ(parts->password, row.password);
        EXPECT_EQ(parts->object, row.object);
    }
}

TEST(CrackUrlTest, RejectsWhatCannotBeTakenApart) {
    // One over the limit: the 256-byte host is refused and the 255 bytes left by substr(1) are
    // accepted.
    const std::string longHost(256, 'h');
    const std::string longObject = "/" + std::string(8192, 'o');  // one byte over
    // Among these are a scheme starting with a digit, an empty host, and port 65536, one past the
    // highest.
    const std::string_view kRows[] = {
        "", "h.example/p", "://h/p", "1http://h/", "http:///p", "http://h:x/", "http://h:65536/",
        "http://h:123456/",
    };
    for (const std::string_view address : kRows) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(crackUrl(address).has_value());
    }
    EXPECT_FALSE(crackUrl("http://" + longHost + "/").has_value());
    EXPECT_TRUE(crackUrl("http://" + longHost.substr(1) + "/").has_value());
    EXPECT_FALSE(crackUrl("http://h" + longObject).has_value());
    EXPECT_TRUE(crackUrl("http://h" + longObject.substr(0, 8192)).has_value());
}

}  // namespace
}  // namespace lumvar::net
