// The request API against raw loopback servers: what goes on the wire, the
// reply's kind and parts, redirects, the cookie store, proxies and the limits
// of one request.
#include "core/net/request.h"

#include <gtest/gtest.h>

#include <string>

#include "core/net/request_rules.h"
#include "core/net/session.h"
#include "tests/support/raw_server.h"

namespace lumvar::net {
namespace {

using test::okReply;
using test::RawConnection;
using test::RawServer;
using test::replyWith;
using test::ScopedEnv;

void replyHello(RawConnection& c) {
    c.readRequest();
    c.send(okReply("hello"));
}

std::string hostLine(const RawServer& server) {
    return "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
}

// A header block holding every line the routine would otherwise add, so that
// the wire shows the caller's lines and nothing else.
constexpr std::string_view kOwnDefaults =
    "Referer: r\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nContent-Type: text/plain";
constexpr std::string_view kOwnDefaultLines =
    "Referer: r\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nContent-Type: text/plain\r\n";

Transport direct() {
    Transport transport;
    transport.proxy.mode = ProxySetting::Mode::Direct;
    return transport;
}

Transport quick() {
    Transport transport = direct();
    transport.limits.connectTimeout = std::chrono::seconds(20);
    transport.limits.lowSpeedBytesPerSecond = 100;
    transport.limits.lowSpeedTime = std::chrono::seconds(1);
    return transport;
}

// The routine's request with the header lines of a CR LF block.
Request requestFor(std::string address, std::string_view headers = kOwnDefaults) {
    Request request = pageRequest(std::move(address), Method::Get, headerListOf(headers));
    request.transport = direct();
    return request;
}

// One request on a session of its own: no cookie passes between requests
// unless a test shares a session on purpose.
Reply send(const Request& request) {
    Session session;
    return session.send(request);
}

Reply requestPage(std::string_view address, Method method, const Transport& transport) {
    Session session(transport);
    return session.requestPage(address, method);
}

Reply fetchFile(std::string_view address, const Transport& transport) {
    Session session(Transport{}, transport);
    return session.fetchFile(address);
}

// A host without an address: a label over 63 bytes fails without asking any
// name server.
const std::string kNoSuchHost = std::string(70, 'n') + ".test";

// --- the wire --------------------------------------------------------------

TEST(RequestTest, PostCarriesOnlyTheCallersLinesHostAgentAndLength) {
    RawServer server(replyHello);
    // Large enough that a client would normally ask for "100-continue".
    const std::string body(2 * 1024 * 1024, 'b');
    Request request = requestFor(server.url("/p?q=1"), "User-Agent: agent/1.0\r\nX-One: 1\r\nX-Two: 2\r\n" +
                                                           std::string(kOwnDefaults));
    request.method = Method::Post;
    request.body = body;
    const Reply reply = send(request);
    EXPECT_EQ(reply.kind, ReplyKind::Page);
    EXPECT_EQ(reply.body, "hello");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], "POST /p?q=1 HTTP/1.1\r\n" + hostLine(server) +
                                        "User-Agent: agent/1.0\r\nX-One: 1\r\nX-Two: 2\r\n" +
                                        std::string(kOwnDefaultLines) + "Content-Length: 2097152\r\n\r\n" +
                                        body);
}

TEST(RequestTest, EmptyBodyIsSentAsLengthZeroAndNoBodyAsNoLength) {
    RawServer server(replyHello);
    const std::string agent = "User-Agent: a\r\n";
    Request post = requestFor(server.url("/"), agent + std::string(kOwnDefaults));
    post.method = Method::Post;  // no body given: an empty one
    Request getWithBody = requestFor(server.url("/"), agent + std::string(kOwnDefaults));
    getWithBody.body = "k=v";
    Request get = requestFor(server.url("/"), agent + std::string(kOwnDefaults));
    (void)send(post);
    (void)send(getWithBody);
    (void)send(get);
    const std::string head = hostLine(server) + agent + std::string(kOwnDefaultLines);
    const std::vector<std::string> expected = {
        "POST / HTTP/1.1\r\n" + head + "Content-Length: 0\r\n\r\n",
        "GET / HTTP/1.1\r\n" + head + "Content-Length: 3\r\n\r\nk=v",
        "GET / HTTP/1.1\r\n" + head + "\r\n",
    };
    EXPECT_EQ(server.requests(), expected);
}

TEST(RequestTest, CallersUserAgentLineReplacesTheRoutinesAndTheFetchSpeaksHttp10) {
    RawServer server(replyHello);
    (void)send(requestFor(server.url("/"), "user-agent: mine\r\n" + std::string(kOwnDefaults)));
    (void)fetchFile(server.url("/f"), direct());
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0], "GET / HTTP/1.1\r\n" + hostLine(server) + "user-agent: mine\r\n" +
                                        std::string(kOwnDefaultLines) + "\r\n");
    EXPECT_EQ(server.requests()[1], "GET /f HTTP/1.0\r\n" + hostLine(server) + "User-Agent: " +
                                        std::string(kFetchAgent) + "\r\nAccept: */*\r\n\r\n");
}

TEST(RequestTest, LineBreaksNeverReachTheWireRaw) {
    RawServer server(replyHello);
    const std::string address = server.url("/a b\r\nX-Object-Injected: 1\t\x7F/\xC4\xE3?k=\xC4\xE3\x01");
    const Reply reply = send(requestFor(
        address, "User-Agent: agent\r\nX-Cookie: a=1\rX-Header-Injected: 1\nX-Lf: 2\r\n\r\nX-Last: 3\r\n" +
                     std::string(kOwnDefaults)));
    EXPECT_EQ(reply.kind, ReplyKind::Page);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "GET /a%20b%0D%0AX-Object-Injected:%201%09%7F/%c4%e3?k=\xC4\xE3%01 HTTP/1.1\r\n" +
                  hostLine(server) +
                  "User-Agent: agent\r\n"
                  "X-Cookie: a=1\r\n"
                  "X-Lf: 2\r\n"
                  "X-Last: 3\r\n" +
                  std::string(kOwnDefaultLines) + "\r\n");
}

TEST(RequestTest, SecureRequestSpeaksTls) {
    RawServer server([](RawConnection& c) { c.record(c.readSome()); });
    const Reply reply =
        requestPage("https://127.0.0.1:" + std::to_string(server.port()) + "/", Method::Get, quick());
    EXPECT_EQ(reply.kind, ReplyKind::NoReply);
    EXPECT_EQ(reply.body, "");
    ASSERT_EQ(server.requests().size(), 1u);
    ASSERT_FALSE(server.requests()[0].empty());
    EXPECT_EQ(server.requests()[0][0], '\x16');  // a TLS handshake record
}

// --- refused before sending ------------------------------------------------

TEST(RequestTest, AddressesThatCannotNameAServerAreRefusedBeforeSending) {
    struct Row {
        std::string address;
        ReplyKind kind;
    };
    const Row kRows[] = {
        {"http://" + kNoSuchHost + "/p", ReplyKind::NoReply},
        {"http://", ReplyKind::InvalidAddress},
        {"http://x.y?q=1", ReplyKind::InvalidAddress},  // the query stays in the host
        {"http://u@127.0.0.1/", ReplyKind::InvalidAddress},
        {"http://h\x01st/", ReplyKind::InvalidAddress},
        {"http://127.0.0.1:65536/", ReplyKind::InvalidAddress},
        {"http://[::1/", ReplyKind::InvalidAddress},
        {"http://[fe80::1%25eth0]/", ReplyKind::InvalidAddress},
        {"http://127.0.0.1/" + std::string(64 * 1024, 'o'), ReplyKind::InvalidAddress},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.address.substr(0, 40));
        for (const Reply& reply :
             {requestPage(row.address, Method::Post, quick()), fetchFile(row.address, quick())}) {
            EXPECT_EQ(reply.kind, row.kind);
            EXPECT_FALSE(reply.error.empty());
            // A quoted address stays a short excerpt.
            EXPECT_LT(reply.error.size(), 120u) << reply.error;
            EXPECT_EQ(reply.error.find('\x01'), std::string::npos);
        }
    }
    EXPECT_EQ(fetchFile("ftp://127.0.0.1/f", quick()).kind, ReplyKind::InvalidAddress);
    EXPECT_EQ(fetchFile("", quick()).kind, ReplyKind::InvalidAddress);
    const Reply odd = requestPage("http://h\x01st/", Method::Get, quick());
    EXPECT_EQ(odd.error, "invalid address (host name with odd bytes): http://h\\x01st/");
}

TEST(RequestTest, Ipv6LiteralsWorkEverywhere) {
    RawServer server(RawServer::OnIpv6{}, [](RawConnection& c) {
        c.readRequest();
        c.send(okReply("six"));
    });
    if (!server.listening()) GTEST_SKIP() << "no IPv6 loopback here";
    const std::string host = "Host: [::1]:" + std::to_string(server.port()) + "\r\n";
    EXPECT_EQ(requestPage(server.url("/p"), Method::Post, quick()).body, "six");
    EXPECT_EQ(fetchFile(server.url("/f"), quick()).body, "six");
    EXPECT_EQ(send(requestFor(server.url("/s"))).body, "six");
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const std::string& request : requests) EXPECT_NE(request.find(host), std::string::npos) << request;
}

// --- proxies ---------------------------------------------------------------

TEST(RequestTest, ExplicitProxyGetsTheAbsoluteFormAndNoProxyHeaders) {
    RawServer proxy(replyHello);
    Request request = requestFor(
        "http://films.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid:8080/p?q=1",
        "X-A: 1\r\n" + std::string(kOwnDefaults));
    request.transport->proxy = {ProxySetting::Mode::Explicit, "127.0.0.1:" + std::to_string(proxy.port())};
    const Reply reply = send(request);
    EXPECT_EQ(reply.body, "hello");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(
        proxy.requests()[0],
        "GET "
        "http://films.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid:8080/p?q=1 "
        "HTTP/1.1\r\n"
        "Host: films.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid:8080\r\n"
        "User-Agent: " +
            std::string(kRoutineAgent) +
            "\r\n"
            "X-A: 1\r\n" +
            std::string(kOwnDefaultLines) + "\r\n");
}

// Every request of the API goes through the transport's proxy: given outright
// for http and https alike, or taken from the environment, or none.
TEST(RequestTest, TheTransportsProxyAppliesToEveryRequest) {
    const ScopedEnv noAll("all_proxy", nullptr);
    const ScopedEnv noNo("no_proxy", nullptr);
    RawServer proxy([](RawConnection& c) {
        const std::string head = c.readRequest();
        // A tunnel request for https is refused; the request line is what counts.
        c.send(head.starts_with("CONNECT") ? "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"
                                           : okReply("via proxy"));
    });
    const std::string proxyAddress = "http://127.0.0.1:" + std::to_string(proxy.port());
    const ScopedEnv envProxy("http_proxy", proxyAddress.c_str());
    const ScopedEnv envSecureProxy("https_proxy", proxyAddress.c_str());

    Transport explicitProxy = quick();
    explicitProxy.proxy = {ProxySetting::Mode::Explicit, "127.0.0.1:" + std::to_string(proxy.port())};
    Transport environment = quick();
    environment.proxy.mode = ProxySetting::Mode::Environment;

    for (const Transport& transport : {explicitProxy, environment}) {
        EXPECT_EQ(requestPage(
                      "http://"
                      "site.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid/s?k=1",
                      Method::Post, transport)
                      .body,
                  "via proxy");
        EXPECT_EQ(
            fetchFile(
                "http://maker.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid/"
                "f.html",
                transport)
                .body,
            "via proxy");
        Request request = requestFor(
            "http://site.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid/d/"
            "1.html");
        request.transport = transport;
        EXPECT_EQ(send(request).body, "via proxy");
        EXPECT_EQ(
            requestPage(
                "https://secure.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid/x",
                Method::Get, transport)
                .kind,
            ReplyKind::NoReply);
    }
    std::vector<std::string> lines;
    for (const std::string& request : proxy.requests())
        lines.push_back(request.substr(0, request.find("\r\n")));
    const std::vector<std::string> once = {
        "POST http://site.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid/s?k=1 "
        "HTTP/1.1",
        "GET http://maker.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid/f.html "
        "HTTP/1.0",
        "GET http://site.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid/d/1.html "
        "HTTP/1.1",
        "CONNECT secure.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid:443 "
        "HTTP/1.1",
    };
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(lines, twice);

    // Direct ignores the environment, and no_proxy exempts a host from the
    // environment's proxy but not from one given outright: the invented hosts
    // are then not found.
    EXPECT_EQ(requestPage("http://" + kNoSuchHost + "/s", Method::Get, quick()).kind, ReplyKind::NoReply);
    {
        const ScopedEnv exempt("no_proxy", kNoSuchHost.c_str());
        EXPECT_EQ(requestPage("http://" + kNoSuchHost + "/s", Method::Get, environment).error,
                  "host not found");
        EXPECT_EQ(requestPage("http://" + kNoSuchHost + "/e", Method::Get, explicitProxy).body, "via proxy");
    }
    ASSERT_EQ(proxy.requests().size(), twice.size() + 1);
    EXPECT_TRUE(proxy.requests().back().starts_with("GET http://" + kNoSuchHost + "/e HTTP/1.1\r\n"));
}

// --- replies ---------------------------------------------------------------

const RawServer::Handler redirectOnce = test::replyInTurn({
    "HTTP/1.1 302 Found\r\nLocation: /next\r\nSet-Cookie: r=1; path=/x\r\nContent-Length: 5\r\n\r\nmoved",
    "HTTP/1.1 200 OK\r\nX-Final: yes\r\nContent-Length: 5\r\n\r\nfinal",
});

TEST(RequestTest, RedirectIsFollowedAndOnlyTheFinalReplyIsKept) {
    RawServer server(redirectOnce);
    Request request = requestFor(server.url("/first"), "X-A: 1\r\n" + std::string(kOwnDefaults));
    request.useCookieStore = false;
    const Reply reply = send(request);
    EXPECT_EQ(reply.kind, ReplyKind::Page);
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.bodyComplete);
    EXPECT_EQ(reply.body, "final");
    EXPECT_EQ(reply.rawHeaders, "HTTP/1.1 200 OK\r\nX-Final: yes\r\nContent-Length: 5\r\n");
    EXPECT_EQ(reply.location, "");
    EXPECT_EQ(reply.cookies, "");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1], "GET /next HTTP/1.1\r\n" + hostLine(server) +
                                        "User-Agent: " + std::string(kRoutineAgent) + "\r\nX-A: 1\r\n" +
                                        std::string(kOwnDefaultLines) + "\r\n");
}

TEST(RequestTest, NoAutoRedirectKeepsTheRedirectReply) {
    RawServer server(redirectOnce);
    Request request = requestFor(server.url("/first"));
    request.followRedirects = false;
    request.useCookieStore = false;
    const Reply reply = send(request);
    EXPECT_EQ(reply.kind, ReplyKind::Page);
    EXPECT_EQ(reply.status, 302);
    EXPECT_EQ(reply.body, "moved");
    EXPECT_EQ(reply.location, "/next");
    EXPECT_EQ(reply.cookies, "r=1");
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(RequestTest, RedirectsAreBounded) {
    Transport transport = quick();
    transport.limits.maxRedirects = 3;
    RawServer server([](RawConnection& c) {
        c.readRequest();
        c.send("HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
    });
    const Reply reply = requestPage(server.url("/"), Method::Get, transport);
    EXPECT_EQ(reply.kind, ReplyKind::NoReply);
    EXPECT_EQ(reply.error, "too many redirects");
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(reply.rawHeaders, "HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n");
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST(RequestTest, OnlyTheRoutineFollowsARedirectFromHttpToHttps) {
    for (const bool routine : {false, true}) {
        SCOPED_TRACE(routine);
        RawServer server([](RawConnection& c) { c.record(c.readSome()); });
        // The Location needs the server's own port, known only now.
        RawServer redirector([&server](RawConnection& c) {
            c.readRequest();
            c.send("HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1:" + std::to_string(server.port()) +
                   "/\r\nContent-Length: 0\r\n\r\n");
        });
        const Reply reply = routine ? requestPage(redirector.url("/"), Method::Get, quick())
                                    : fetchFile(redirector.url("/"), quick());
        EXPECT_EQ(reply.kind, ReplyKind::NoReply);
        EXPECT_EQ(server.connectionCount(), routine ? 1 : 0);
    }
}

TEST(RequestTest, CookieStoreIsSharedUnlessTurnedOff) {
    Session session;
    RawServer server(test::replyInTurn({
        "HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc; Path=/jar\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nSet-Cookie: other=1; Path=/jar\r\nContent-Length: 0\r\n\r\n",
        okReply(""),
    }));
    const auto at = [&](std::string_view path, bool store) {
        Request request = requestFor(server.url(path), "User-Agent: a\r\n" + std::string(kOwnDefaults));
        request.useCookieStore = store;
        return session.send(request);
    };
    EXPECT_EQ(at("/jar/1", true).cookies, "sid=abc");   // kept
    EXPECT_EQ(at("/jar/2", false).cookies, "other=1");  // reported, not kept
    (void)at("/jar/3", true);
    (void)at("/jar/4", false);
    const std::vector<std::string> requests = server.requests();
    const std::string head = hostLine(server) + "User-Agent: a\r\n" + std::string(kOwnDefaultLines);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1], "GET /jar/2 HTTP/1.1\r\n" + head + "\r\n");
    // The stored cookie goes right after Host, before the caller's lines.
    EXPECT_EQ(requests[2], "GET /jar/3 HTTP/1.1\r\n" + hostLine(server) +
                               "Cookie: sid=abc\r\nUser-Agent: a\r\n" + std::string(kOwnDefaultLines) +
                               "\r\n");
    EXPECT_EQ(requests[3], "GET /jar/4 HTTP/1.1\r\n" + head + "\r\n");
}

TEST(RequestTest, ReplyKindsFollowTheStatus) {
    struct Row {
        std::string_view reply;
        ReplyKind kind;
        int status;
        std::string_view error;
    };
    constexpr Row kRows[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", ReplyKind::Page, 200, ""},
        {"HTTP/1.1 204 No Content\r\n\r\n", ReplyKind::Page, 204, ""},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", ReplyKind::HttpError, 404,
         "HTTP error 404"},
        {"HTTP/1.0 503 Busy\r\n\r\nlater", ReplyKind::HttpError, 503, "HTTP error 503"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.reply);
        RawServer server(replyWith(std::string(row.reply)));
        const Reply reply = requestPage(server.url("/"), Method::Get, quick());
        EXPECT_EQ(reply.kind, row.kind);
        EXPECT_EQ(reply.status, row.status);
        EXPECT_EQ(reply.error, row.error);
        EXPECT_EQ(reply.arrived(), true);
        EXPECT_TRUE(reply.bodyComplete);
        EXPECT_EQ(reply.body, row.reply.substr(row.reply.find("\r\n\r\n") + 4));
    }
}

TEST(RequestTest, WholeHeaderBlockIsKeptAndScanned) {
    const std::string big(6000, 'x');
    RawServer server([&big](RawConnection& c) {
        c.readRequest();
        c.send("HTTP/1.1 200 OK\r\nX-Big: " + big + "\r\nLocation: /after\r\nContent-Length: 0\r\n\r\n");
    });
    const Reply reply = requestPage(server.url("/"), Method::Get, quick());
    EXPECT_EQ(reply.rawHeaders,
              "HTTP/1.1 200 OK\r\nX-Big: " + big + "\r\nLocation: /after\r\nContent-Length: 0\r\n");
    EXPECT_EQ(reply.location, "/after");
}

TEST(RequestTest, BodyCutMidwayGivesTheBytesThatArrived) {
    RawServer server(replyWith("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789"));
    const Reply reply = requestPage(server.url("/"), Method::Get, quick());
    EXPECT_EQ(reply.kind, ReplyKind::Page);
    EXPECT_EQ(reply.body, "0123456789");
    EXPECT_FALSE(reply.bodyComplete);
    EXPECT_EQ(reply.error, "body broke off");
}

TEST(RequestTest, BodyOverTheCapEndsAtTheCap) {
    Transport transport = quick();
    transport.limits.maxBodyBytes = 3000;
    std::string body;
    for (int i = 0; i < 1000; ++i) body += "abcdefghij";  // 10000 bytes
    struct Case {
        const char* name;
        std::string reply;
        std::string expected;
        bool complete;
    };
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 10; ++i)
        chunked += "3e8\r\n" + body.substr(static_cast<std::size_t>(i) * 1000, 1000) + "\r\n";
    chunked += "0\r\n\r\n";
    const Case cases[] = {
        {"declared length", okReply(body), body.substr(0, 3000), false},
        {"chunked", chunked, body.substr(0, 3000), false},
        {"exactly the cap", okReply(body.substr(0, 3000)), body.substr(0, 3000), true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        RawServer server(replyWith(item.reply));
        const Reply reply = requestPage(server.url("/"), Method::Get, transport);
        EXPECT_EQ(reply.kind, ReplyKind::Page);
        EXPECT_EQ(reply.body, item.expected);
        EXPECT_EQ(reply.bodyComplete, item.complete);
        // One buffer of the declared size at most, never grown past the cap.
        EXPECT_LE(reply.body.capacity(), std::size_t{4096});
    }
}

TEST(RequestTest, BodyArrivesIntoOneBufferOfTheDeclaredLength) {
    const std::string body(300'000, 'p');
    RawServer server(replyWith(okReply(body)));
    const Reply reply = requestPage(server.url("/"), Method::Get, quick());
    EXPECT_EQ(reply.body, body);
    // Reserved once from Content-Length and handed over as it is: a buffer
    // grown by doubling, or a copy, would not have exactly this capacity.
    EXPECT_EQ(reply.body.capacity(), body.size());
}

TEST(RequestTest, StallingServerEndsAsTimedOut) {
    for (const bool afterHeaders : {true, false}) {
        SCOPED_TRACE(afterHeaders);
        RawServer server([afterHeaders](RawConnection& c) {
            c.readRequest();
            if (afterHeaders) c.send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nstart");
            c.stall();
        });
        const Reply reply = requestPage(server.url("/"), Method::Get, quick());
        EXPECT_EQ(reply.kind, ReplyKind::TimedOut);
        EXPECT_EQ(reply.error, "timed out");
        EXPECT_EQ(reply.status, afterHeaders ? 200 : 0);
        EXPECT_EQ(reply.body, afterHeaders ? "start" : "");
        EXPECT_EQ(reply.rawHeaders, afterHeaders ? "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n" : "");
        EXPECT_FALSE(reply.bodyComplete);
    }
}

TEST(RequestTest, SlowButSteadyServerCompletes) {
    const std::string piece(300, 's');
    RawServer server([&piece](RawConnection& c) {
        c.readRequest();
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 1500\r\n\r\n");
        for (int i = 0; i < 5 && c.pause(std::chrono::milliseconds(300)); ++i) c.send(piece);
    });
    const Reply reply = requestPage(server.url("/"), Method::Get, quick());
    EXPECT_EQ(reply.kind, ReplyKind::Page);
    EXPECT_TRUE(reply.bodyComplete);
    EXPECT_EQ(reply.body, std::string(1500, 's'));
}

// A failure says why (a reason, libcurl's words) and which address it tried;
// a refused port and an unknown host no longer read alike.
TEST(RequestTest, FailuresSayWhyAndWhere) {
    const std::string refused = "127.0.0.1:" + std::to_string(test::refusedPort());
    // Reads the request and never answers: only the low-speed limit ends it.
    RawServer silent([](RawConnection& c) {
        c.readRequest();
        c.stall();
    });
    // Speaks no TLS: the handshake fails.
    RawServer plain([](RawConnection& c) { c.record(c.readSome()); });
    Transport viaRefusedProxy = quick();
    viaRefusedProxy.proxy = {ProxySetting::Mode::Explicit, refused};
    struct Row {
        const char* name;
        std::string address;
        Transport transport;
        ReplyKind kind;
        Failure failure;
        std::string_view error;
        std::string_view detailHolds;  // a piece of libcurl's message
        std::string triedHolds;        // a piece of the address tried
    };
    const Row kRows[] = {
        {"refused port", "http://" + refused + "/p", quick(), ReplyKind::NoReply, Failure::Refused,
         "connection refused", "127.0.0.1", refused},
        {"host not found", "http://" + kNoSuchHost + "/p", quick(), ReplyKind::NoReply, Failure::HostNotFound,
         "host not found", "resolve", "http://nnnn"},
        {"silent server", silent.url("/p"), quick(), ReplyKind::TimedOut, Failure::TimedOut, "timed out", "",
         silent.url("/p")},
        {"no TLS", "https://127.0.0.1:" + std::to_string(plain.port()) + "/", quick(), ReplyKind::NoReply,
         Failure::Tls, "secure connection failed", "", "https://127.0.0.1"},
        {"proxy refused", "http://films.example/p", viaRefusedProxy, ReplyKind::NoReply, Failure::Proxy,
         "connection refused", "", "http://films.example/p"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const Reply reply = requestPage(row.address, Method::Get, row.transport);
        EXPECT_EQ(reply.kind, row.kind);
        EXPECT_EQ(reply.failure, row.failure);
        EXPECT_EQ(reply.error, row.error);
        EXPECT_FALSE(reply.detail.empty());
        EXPECT_NE(reply.detail.find(row.detailHolds), std::string::npos) << reply.detail;
        EXPECT_NE(reply.tried.find(row.triedHolds), std::string::npos) << reply.tried;
        EXPECT_EQ(reply.status, 0);
        EXPECT_EQ(reply.body, "");
        EXPECT_FALSE(reply.arrived());
    }
    EXPECT_EQ(failureName(Failure::Refused), "refused");
    EXPECT_EQ(failureName(Failure::None), "");
}

TEST(RequestTest, NamedDefaults) {
    EXPECT_EQ(Transport{}.limits.deadline, std::chrono::minutes(2));
    EXPECT_EQ(Transport{}.limits.maxBodyBytes, std::size_t{64} << 20);
    EXPECT_EQ(smallFileTransport().limits.deadline, std::chrono::seconds(30));
    EXPECT_EQ(smallFileTransport().limits.maxBodyBytes, std::size_t{8} << 10);
    EXPECT_EQ(Transport{}.proxy.mode, ProxySetting::Mode::Environment);
    EXPECT_EQ(Session().pages().limits.deadline, std::chrono::minutes(2));
    EXPECT_EQ(Session().files().limits.maxBodyBytes, std::size_t{8} << 10);
    EXPECT_FALSE(Request().transport.has_value());
}

}  // namespace
}  // namespace lumvar::net
