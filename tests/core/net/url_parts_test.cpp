#include "core/net/url_parts.h"

#include <gtest/gtest.h>

namespace lumvar::net {
namespace {

struct AddressRow {
    const char* name;
    std::string_view address;
    std::string_view host;
    std::string_view hostWithPort;
    std::string_view rootDomain;
    int port;
    std::string_view path;
};

constexpr AddressRow kAddressRows[] = {
    {"path and query", "http://x.y.z/a/b?c=1", "x.y.z", "x.y.z", "y.z", 80, "/a/b?c=1"},
    {"https with port", "https://x.y.z:8443/p", "x.y.z", "x.y.z:8443", "y.z", 8443, "/p"},
    {"upper case, no path", "HTTP://X.Y.Z", "x.y.z", "x.y.z", "y.z", 80, "/"},
    {"no scheme", "x.y.z/p", "x.y.z", "x.y.z", "y.z", 80, "/p"},
    {"port, no path", "http://x.y.z:8080", "x.y.z", "x.y.z:8080", "y.z", 8080, "/"},
    {"query right after host", "http://x.y.z?q=1", "x.y.z?q=1", "x.y.z?q=1", "y.z?q=1", 80, "/"},
    {"empty", "", "", "", "", 80, "/"},
    // The host is looked for after "://": a host that is a piece of the scheme
    // ("h", "tp", "s") must not be found inside it.
    {"host inside http", "http://h/x", "h", "h", "h", 80, "/x"},
    {"host tp", "http://tp/a/b", "tp", "tp", "tp", 80, "/a/b"},
    {"host inside https", "https://s:9/x", "s", "s:9", "s", 9, "/x"},
    {"object keeps case", "https://X.Y.Z/P/Q?R=S", "x.y.z", "x.y.z", "y.z", 443, "/P/Q?R=S"},
    {"https upper case", "HTTPS://x.y.z/p", "x.y.z", "x.y.z", "y.z", 443, "/p"},
    {"port without digits", "http://x.y.z:ab/p", "x.y.z", "x.y.z:ab", "y.z", 0, "/p"},
    {"single label with port", "http://localhost:81/p", "localhost", "localhost:81", "localhost", 81, "/p"},
    {"GBK in object", "http://x.y.z/s?k=\xC4\xE3", "x.y.z", "x.y.z", "y.z", 80, "/s?k=\xC4\xE3"},
    // An IPv6 literal runs through its "]"; only a ":" right after it starts
    // the port.
    {"IPv6 literal with port", "http://[::1]:81/p", "[::1]", "[::1]:81", "[::1]", 81, "/p"},
    {"IPv6 literal", "https://[::1]/p", "[::1]", "[::1]", "[::1]", 443, "/p"},
    {"unclosed bracket: a plain host", "http://[::1/p", "[", "[::1", "[", 1, "/p"},
};

TEST(AddressPartsTest, HostPortAndPathOfEachAddress) {
    for (const AddressRow& row : kAddressRows) {
        SCOPED_TRACE(row.name);
        HostOptions keepPort;
        keepPort.keepPort = true;
        HostOptions root;
        root.rootDomain = true;
        EXPECT_EQ(hostOfUrl(row.address), row.host);
        EXPECT_EQ(hostOfUrl(row.address, keepPort), row.hostWithPort);
        EXPECT_EQ(hostOfUrl(row.address, root), row.rootDomain);
        EXPECT_EQ(portOfUrl(row.address), row.port);
        EXPECT_EQ(pathOfUrl(row.address), row.path);
        // The splitter a request uses gives the same parts.
        const AddressParts parts = splitAddress(row.address);
        EXPECT_EQ(parts.host, row.host);
        EXPECT_EQ(parts.hostAndPort, row.hostWithPort);
        EXPECT_EQ(parts.port, row.port);
        EXPECT_EQ(parts.object, row.path);
    }
}

struct LabelRow {
    int labels;
    std::string_view plain;
    std::string_view root;
};

TEST(AddressPartsTest, LabelCountingKeepsTheLastLabels) {
    constexpr std::string_view kAddress = "http://a.b.x.y.z:81/p";
    constexpr LabelRow kRows[] = {
        {0, "y.z", "z"},
        {1, "x.y.z", "y.z"},
        {2, "b.x.y.z", "x.y.z"},
        {3, "a.b.x.y.z", "b.x.y.z"},
        {4, "a.b.x.y.z", "a.b.x.y.z"},
        {9, "a.b.x.y.z", "a.b.x.y.z"},
    };
    for (const LabelRow& row : kRows) {
        SCOPED_TRACE(row.labels);
        HostOptions options;
        options.labelCount = row.labels;
        EXPECT_EQ(hostOfUrl(kAddress, options), row.plain);
        options.keepPort = true;
        EXPECT_EQ(hostOfUrl(kAddress, options), std::string(row.plain) + ":81");
        options.rootDomain = true;
        EXPECT_EQ(hostOfUrl(kAddress, options), std::string(row.root) + ":81");
        options.keepPort = false;
        EXPECT_EQ(hostOfUrl(kAddress, options), row.root);
    }
}

TEST(AddressPartsTest, LabelCountingDropsEverySchemeAndThePath) {
    HostOptions options;
    options.labelCount = 1;
    EXPECT_EQ(hostOfUrl("HTTPS://W.X.Y.Z/a.b.c", options), "x.y.z");
    EXPECT_EQ(hostOfUrl("x.y.z", options), "x.y.z");
    EXPECT_EQ(hostOfUrl("", options), "");
}

struct ResolveRow {
    const char* name;
    std::string_view address;
    std::string_view base;
    std::string_view expected;
};

TEST(AddressPartsTest, ResolveSiteRelative) {
    constexpr ResolveRow kRows[] = {
        {"site-relative", "/x/y", "http://h:81/search.asp?keyword=", "http://h:81/x/y"},
        {"https base", "/d/1.html", "https://H.example/s", "https://h.example/d/1.html"},
        {"base without scheme", "/a", "h.example/s", "http://h.example/a"},
        {"absolute stays", "http://other/x", "http://h/", "http://other/x"},
        {"page-relative stays", "x/y", "http://h/", "x/y"},
        {"empty stays", "", "http://h/", ""},
        {"scheme-relative takes the scheme", "//cdn.example/a", "https://h/", "https://cdn.example/a"},
        {"no base host", "/a", "", "/a"},
    };
    for (const ResolveRow& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(resolveSiteRelative(row.address, row.base), row.expected);
    }
}

}  // namespace
}  // namespace lumvar::net
