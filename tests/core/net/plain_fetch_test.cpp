// The plain fetch against raw loopback servers.
#include "core/net/plain_fetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <thread>

#include "tests/support/raw_server.h"

namespace lumvar::net {
namespace {

using test::okReply;
using test::RawConnection;
using test::RawServer;
using test::replyWith;
using test::ScopedEnv;

constexpr std::string_view kAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";

// The fetch takes the system's proxy configuration; these tests run without
// one unless they set it.
class PlainFetchTest : public ::testing::Test {
    ScopedEnv m_http{"http_proxy", nullptr};
    ScopedEnv m_https{"https_proxy", nullptr};
    ScopedEnv m_httpsUpper{"HTTPS_PROXY", nullptr};
    ScopedEnv m_all{"all_proxy", nullptr};
    ScopedEnv m_allUpper{"ALL_PROXY", nullptr};
    ScopedEnv m_no{"no_proxy", nullptr};
    ScopedEnv m_noUpper{"NO_PROXY", nullptr};

protected:
    net::Session session;
};

std::string expectedRequest(const RawServer& server, std::string_view object) {
    return "GET " + std::string(object) + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
           "\r\n" + std::string(kAgentLine) + "Accept: */*\r\n\r\n";
}

TEST_F(PlainFetchTest, SendsAnOldStyleGetAndReturnsTheBody) {
    RawServer server(replyWith(okReply("http://127.0.0.1:18080/search.asp?keyword=")));
    EXPECT_EQ(fetchUrlBytes(session, server.url("/tulvex/dizhi.html")),
              "http://127.0.0.1:18080/search.asp?keyword=");
    EXPECT_EQ(server.requests(), std::vector<std::string>{expectedRequest(server, "/tulvex/dizhi.html")});
}

TEST_F(PlainFetchTest, FragmentIsNotSent) {
    RawServer server(replyWith(okReply("20160610")));
    EXPECT_EQ(fetchUrlBytes(session, server.url("/soft/v.html?x=1#top")), "20160610");
    EXPECT_EQ(server.requests(), std::vector<std::string>{expectedRequest(server, "/soft/v.html?x=1")});
}

TEST_F(PlainFetchTest, AddressWithoutPathAsksForTheRoot) {
    RawServer server(replyWith(okReply("root")));
    EXPECT_EQ(fetchUrlBytes(session, server.url("")), "root");
    EXPECT_EQ(server.requests(), std::vector<std::string>{expectedRequest(server, "/")});
}

TEST_F(PlainFetchTest, NothingIsRequestedForWhatIsNotAnHttpAddress) {
    RawServer server(replyWith(okReply("never")));
    const std::string port = std::to_string(server.port());
    const std::string addresses[] = {
        "",
        "#only-a-fragment",
        "127.0.0.1:" + port + "/no-scheme",
        "ftp://127.0.0.1:" + port + "/f",
        "file:///etc/hostname",
        "gopher://127.0.0.1:" + port + "/",
        "http://127.0.0.1:99999/",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        EXPECT_EQ(fetchUrlBytes(session, address), "");
    }
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(PlainFetchTest, FailuresGiveEmptyBytes) {
    EXPECT_EQ(fetchUrlBytes(session, "http://" + std::string(70, 'n') + ".test/tulvex/dizhi.html"), "");
    EXPECT_EQ(fetchUrlBytes(session, "http://127.0.0.1:" + std::to_string(test::refusedPort()) + "/"), "");
}

TEST_F(PlainFetchTest, BodyCutMidwayGivesTheBytesThatArrived) {
    RawServer server(replyWith("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n2016"));
    EXPECT_EQ(fetchUrlBytes(session, server.url("/v")), "2016");
}

TEST_F(PlainFetchTest, RedirectsAreFollowedAndAnyStatusGivesItsBody) {
    RawServer server([](RawConnection& c) {
        c.readRequest();
        if (c.index() == 0) {
            c.send("HTTP/1.1 301 Moved\r\nLocation: /moved.html\r\nContent-Length: 0\r\n\r\n");
        } else {
            c.send("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
        }
    });
    EXPECT_EQ(fetchUrlBytes(session, server.url("/old.html")), "not found");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1], expectedRequest(server, "/moved.html"));
}

TEST_F(PlainFetchTest, SystemProxyConfigurationIsUsed) {
    RawServer proxy(replyWith(okReply("proxied")));
    const ScopedEnv useProxy("http_proxy", proxy.url("").c_str());
    EXPECT_EQ(fetchUrlBytes(
                  session,
                  "http://maker.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid/"
                  "tulvex/dizhi.html"),
              "proxied");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0],
              "GET "
              "http://maker.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid/"
              "tulvex/dizhi.html HTTP/1.0\r\n"
              "Host: maker.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid\r\n" +
                  std::string(kAgentLine) + "Accept: */*\r\n\r\n");
}

TEST_F(PlainFetchTest, TwoThreadsFetchingAtOnceBothGetTheirBodies) {
    RawServer server([](RawConnection& c) {
        const std::string request = c.readRequest();
        c.send(okReply(request.find("/settings") != std::string::npos ? "settings" : "version"));
    });
    std::barrier start(2);
    text::Bytes settings;
    text::Bytes version;
    std::thread first([&] {
        start.arrive_and_wait();
        settings = fetchUrlBytes(session, server.url("/settings"));
    });
    std::thread second([&] {
        start.arrive_and_wait();
        version = fetchUrlBytes(session, server.url("/version"));
    });
    first.join();
    second.join();
    EXPECT_EQ(settings, "settings");
    EXPECT_EQ(version, "version");
    std::vector<std::string> requests = server.requests();
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (std::vector<std::string>{expectedRequest(server, "/settings"),
                                                  expectedRequest(server, "/version")}));
}

}  // namespace
}  // namespace lumvar::net
