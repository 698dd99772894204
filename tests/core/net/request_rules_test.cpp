// The request routine's pure pieces as tables: agent choice, header block
// completion, what a method and the options become, header lines, address
// checks, the transfer URL, proxies, the header scan and message excerpts.
#include "core/net/request_rules.h"

#include "core/net/request.h"
#include "core/net/session.h"

#include <gtest/gtest.h>

namespace lumvar::net {
namespace {

TEST(RequestRulesTest, AgentChoice) {
    struct Row {
        std::string_view block;
        std::string_view agent;  // "*": the routine's own
    };
    constexpr Row kRows[] = {
        {"", "*"},
        {"X-A: 1", "*"},
        {"User-Agent:  abc \r\nX-More: 1", "abc"},
        {"user-agent: abc", "abc"},              // found any case, taken by the fallback
        {"X-Info: 1\r\nX-Q: User-Agent:", "1"},  // fallback cut at its line break
        {"User-Agent:\r\nX: y", "\r\nX: y"},     // see below
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.block);
        const std::string agent = userAgentFor(row.block);
        if (row.agent == "*") {
            EXPECT_EQ(agent, kRoutineAgent);
        } else if (row.agent.starts_with('\r')) {
            // An empty agent line falls back to the first ":"'s text, cut at
            // its line break: nothing.
            EXPECT_EQ(agent, "");
        } else {
            EXPECT_EQ(agent, row.agent);
        }
    }
}

TEST(RequestRulesTest, HeaderBlockCompletion) {
    struct Row {
        const char* name;
        std::string_view block;
        std::optional<std::string> cookies;
        std::string completed;
    };
    const std::string tail =
        "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded";
    const Row kRows[] = {
        {"nothing given", "", std::nullopt, "Referer: http://h/a%20b" + tail},
        {"caller's lines first", "X-A: 1", std::nullopt, "X-A: 1\r\nReferer: http://h/a%20b" + tail},
        {"lower-case referer gets one too", "referer: r", std::nullopt,
         "referer: r\r\nReferer: http://h/a%20b" + tail},
        {"own defaults stay", "Referer: r\r\nAccept: a\r\nAccept-Language: l\r\nContent-Type: c",
         std::nullopt, "Referer: r\r\nAccept: a\r\nAccept-Language: l\r\nContent-Type: c"},
        {"empty cookie text adds no line", "", std::string(), "Referer: http://h/a%20b" + tail},
        {"cookie line even beside the caller's", "Cookie: x=1", std::string("a=1"),
         "Cookie: x=1\r\nReferer: http://h/a%20b" + tail + "\r\nCookie: a=1"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        std::string block(row.block);
        completeHeaderBlock(block, "http://h/a b", row.cookies);
        EXPECT_EQ(block, row.completed);
    }
}

// What the routine's and the plain fetch's requests become: verb, version,
// agent, body and redirect scope, with the header list completed by name.
TEST(RequestRulesTest, WhatTheRoutineAndTheFetchAskFor) {
    const Headers routineDefaults = {{"Referer", "http://h/a%20b"},
                                     {"Accept", "*/*"},
                                     {"Accept-Language", "zh-cn"},
                                     {"Content-Type", "application/x-www-form-urlencoded"}};
    struct Row {
        const char* name;
        Request request;
        Method method;
        bool http10;
        std::string_view agent;
        std::optional<std::string> body;
        bool redirectToHttps;
        Headers headers;
    };
    Headers withOwn = {{"user-agent", "mine"}, {"Accept", "text/html"}};
    const Row kRows[] = {
        {"routine get", pageRequest("http://h/a b", Method::Get), Method::Get, false, kRoutineAgent,
         std::nullopt, true, routineDefaults},
        {"routine post", pageRequest("http://h/a b", Method::Post), Method::Post, false, kRoutineAgent, "",
         true, routineDefaults},
        {"routine, own agent and Accept",
         pageRequest("http://h/a b", Method::Get, withOwn),
         Method::Get,
         false,
         "",
         std::nullopt,
         true,
         {{"user-agent", "mine"},
          {"Accept", "text/html"},
          {"Referer", "http://h/a%20b"},
          {"Accept-Language", "zh-cn"},
          {"Content-Type", "application/x-www-form-urlencoded"}}},
        {"fetch",
         fileRequest("http://h/f#top"),
         Method::Get,
         true,
         kFetchAgent,
         std::nullopt,
         false,
         {{"Accept", "*/*"}}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.request.method, row.method);
        EXPECT_EQ(row.request.http10, row.http10);
        EXPECT_EQ(row.request.agent, row.agent);
        EXPECT_EQ(row.request.body, row.body);
        EXPECT_EQ(row.request.redirectToHttps, row.redirectToHttps);
        EXPECT_TRUE(row.request.useCookieStore);
        EXPECT_TRUE(row.request.followRedirects);
        EXPECT_FALSE(row.request.transport.has_value());
        EXPECT_EQ(row.request.headers, row.headers);
    }
    EXPECT_EQ(fileRequest("http://h/f#top").address, "http://h/f");
}

TEST(RequestRulesTest, HeaderLinesAsSent) {
    EXPECT_EQ(headerLinesOf("X-A: 1\r\nX-B: 2\r\n\r\n"), (std::vector<std::string>{"X-A: 1", "X-B: 2"}));
    EXPECT_EQ(headerLinesOf("X-Cookie: a=1\rX-Injected: 1\nX-Lf: 2"),
              (std::vector<std::string>{"X-Cookie: a=1", "X-Lf: 2"}));
    EXPECT_EQ(headerLinesOf(""), std::vector<std::string>{});
    EXPECT_EQ(headerListOf("X-A: 1\r\nX-B:2\r\nno colon\r\nX-Q: User-Agent:\r\nX-E:\r\nX-T:\t t "),
              (Headers{{"X-A", "1"}, {"X-B", "2"}, {"X-Q", "User-Agent:"}, {"X-E", ""}, {"X-T", "t "}}));
}

TEST(RequestRulesTest, AddressChecksAndTheTransferUrl) {
    struct Row {
        std::string address;
        std::optional<std::string> problem;
        std::string url;
    };
    const Row kRows[] = {
        {"http://x.y.z/a/b?c=1", std::nullopt, "http://x.y.z/a/b?c=1"},
        {"HTTPS://X.Y.Z:443/P", std::nullopt, "https://x.y.z/P"},
        {"https://x.y.z:8443", std::nullopt, "https://x.y.z:8443/"},
        {"http://x.y.z:0/p", std::nullopt, "http://x.y.z/p"},  // port 0: the scheme's
        {"http://x.y.z:/p", std::nullopt, "http://x.y.z/p"},
        {"x.y.z/p", std::nullopt, "http://x.y.z/p"},
        {"http://[::1]:8080/p", std::nullopt, "http://[::1]:8080/p"},
        {"http://[::FFFF:127.0.0.1]/", std::nullopt, "http://[::ffff:127.0.0.1]/"},
        {"http://h/a b\r\n", std::nullopt, "http://h/a%20b%0D%0A"},
        {"", "no host", ""},
        {"http://x.y?q=1", "host name with odd bytes", ""},
        {"http://u:p@h/", "port not a number", ""},
        {"http://x.y.z:ab/p", "port not a number", ""},
        {"http://u@h/", "host name with odd bytes", ""},
        {"http://[::1/", "host name with odd bytes", ""},
        {"http://[]/", "host name with odd bytes", ""},
        {"http://" + std::string(256, 'h') + "/", "host name too long", ""},
        {"http://h:70000/", "port out of range", ""},
        {"http://h/" + std::string(64 * 1024, 'o'), "address too long", ""},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.address.substr(0, 40));
        const AddressParts parts = splitAddress(row.address);
        SCOPED_TRACE(parts.host);
        EXPECT_EQ(addressProblem(parts), row.problem);
        if (!row.problem) {
            EXPECT_EQ(transferUrl(parts), row.url);
        }
    }
    EXPECT_EQ(addressProblem(
                  splitAddress("http://" + std::string(255, 'h') + "/" + std::string(64 * 1024 - 1, 'o'))),
              std::nullopt);
}

TEST(RequestRulesTest, ProxyAddresses) {
    struct Row {
        std::string_view proxy;
        std::optional<std::string_view> url;
    };
    constexpr Row kRows[] = {
        {"p:81", "http://p:81"},
        {"http://p:81", "http://p:81"},
        {"HTTP://p:81", "HTTP://p:81"},
        // Every scheme the settings accept is one libcurl speaks.
        {"https://p:443", "https://p:443"},
        {"socks4://p:1", "socks4://p:1"},
        {"socks4a://p:1", "socks4a://p:1"},
        {"socks5://u:pw@p:1", "socks5://u:pw@p:1"},
        {"SOCKS5H://p:1", "SOCKS5H://p:1"},
        {"ftp://p:21", std::nullopt},
        {"socks6://p:1", std::nullopt},
        {"socks5h://", std::nullopt},
        {"http://", std::nullopt},
        {"", std::nullopt},
        {"p:81\r\nX: 1", std::nullopt},
        {"p:81 q:82", std::nullopt},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.proxy);
        const std::optional<std::string> url = proxyUrl(row.proxy);
        ASSERT_EQ(url.has_value(), row.url.has_value());
        if (url) {
            EXPECT_EQ(*url, *row.url);
        }
    }
}

TEST(RequestRulesTest, HeaderScanAndStatus) {
    struct Row {
        std::string_view raw;
        std::optional<std::string_view> location;
        std::string_view cookies;
        int status;
    };
    constexpr Row kRows[] = {
        {"HTTP/1.1 302 Found\r\nLocation: /a\r\nContent-Location:  /b \r\n", "/b", "", 302},
        {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; p\r\nSet-Cookie: b=2; q\r\n", std::nullopt, "a=1; b=2", 200},
        {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n", std::nullopt, "", 200},
        {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; p\r\nSet-Cookie: b=2\r\n", std::nullopt, "a=1; ", 200},
        {"HTTP/1.0 404\r\n", std::nullopt, "", 404},
        {"HTTP/1.1 2000 Odd\r\n", std::nullopt, "", 0},
        {"HTTP/1.1 99 Odd\r\n", std::nullopt, "", 0},
        {"ICY 200 OK\r\n", std::nullopt, "", 0},
        {"", std::nullopt, "", 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.raw);
        const HeaderScan scan = scanHeaderBlock(row.raw);
        EXPECT_EQ(scan.location, row.location);
        EXPECT_EQ(scan.cookies, row.cookies);
        EXPECT_EQ(statusOf(row.raw), row.status);
    }
}

TEST(RequestRulesTest, HeaderLineValueIsTheTrimmedTextAfterTheFirstColon) {
    EXPECT_EQ(headerLineValue("Location:  http://h/x "), "http://h/x");
    EXPECT_EQ(headerLineValue("a: b: c"), "b: c");
    EXPECT_EQ(headerLineValue(":v"), "v");
    EXPECT_EQ(headerLineValue("no colon"), "");
    EXPECT_EQ(headerLineValue(""), "");
}

TEST(RequestRulesTest, AddressesInMessagesNeverShowAPassword) {
    struct Row {
        std::string_view address;
        std::string_view shown;
    };
    constexpr Row kRows[] = {
        {"http://me:s3cret@127.0.0.1:6800/jsonrpc", "http://127.0.0.1:6800/jsonrpc"},
        {"me:s3cret@h/p", "h/p"},
        {"http://h/p?mail=a@b", "http://h/p?mail=a@b"},
        {"http://a@b@h:1/", "http://h:1/"},
        {"http://h\x01/", "http://h\\x01/"},
        // A password may hold '/': the user part still ends at the last '@'.
        {"socks5h://me:pa/ss@127.0.0.1:1080", "socks5h://127.0.0.1:1080"},
        {"http://me:a/b/c@h:1/jsonrpc", "http://h:1/jsonrpc"},
        {"http://h/a@b", "http://h/a@b"},
    };
    for (const Row& row : kRows) EXPECT_EQ(addressForMessage(row.address), row.shown);
    EXPECT_EQ(Session().requestPage("http://me:s3cret@127.0.0.1:1/p", Method::Get).error,
              "invalid address (port not a number): http://127.0.0.1:1/p");
}

}  // namespace
}  // namespace lumvar::net
