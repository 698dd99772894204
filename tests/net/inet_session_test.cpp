// The handle-shaped client against raw loopback servers: what goes on the wire,
// redirects, the cookie store, proxies and the limits that keep a request from
// hanging.
#include "net/inet_session.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "raw_server.h"

namespace lumvar::net {
namespace {

using test::RawConnection;
using test::RawServer;

constexpr std::uint32_t kFlags = INTERNET_FLAG_RELOAD;
constexpr std::string_view kAgent = "agent/1.0";

// Content-Length is computed from the body, so each reply made here is complete and an empty body
// is announced as length 0.
std::string okReply(std::string_view body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           std::string(body);
}

// Reads the whole request before answering, so the tests can compare what arrived with the exact
// text they expect.
void replyHello(RawConnection& c) {
    c.readRequest();
    c.send(okReply("hello"));
}

// The server's port is known only at run time, so an expected request has to build its Host line
// from it.
std::string hostLine(const RawServer& server) {
    return "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
}

// The defaults are the values of a total failure, so an exchange that stops early at connect or
// openRequest can be returned as it stands.
struct Exchange {
    bool sent = false;
    std::string body;
    bool lastReadOk = false;
    std::string rawHeaders;
    bool headersOk = false;
};

// Opens, sends, drains and queries one request the way the routines do.
Exchange exchange(const InternetSession& session, std::string_view host, int port,
                  std::string_view verb, std::string_view object, std::uint32_t flags,
                  std::string_view headers, std::optional<std::string_view> body = {},
                  std::string_view version = "HTTP/1.1") {
    // A failed send does not end the exchange. Reading and the header query still run, because
    // some tests check what is left after a failure: a redirect loop, for one, gives sent false
    // but headersOk true.
    Exchange result;
    auto connection = session.connect(host, port);
    if (!connection) {
        ADD_FAILURE() << "connect failed";
        return result;
    }
    auto request = connection->openRequest(verb, object, version, flags);
    if (!request) {
        ADD_FAILURE() << "openRequest failed";
        return result;
    }
    // No body and an empty body take different overloads: std::nullopt calls the one-argument
    // send, while an engaged but empty view calls the two-argument one and must produce
    // "Content-Length: 0".
    result.sent = body ? request->send(headers, *body) : request->send(headers);
    std::array<char, 1024> buffer{};
    std::size_t count = 0;
    // The loop ends on a failed read or on a successful read of zero bytes. lastReadOk keeps the
    // result of that final read, so true means the body came to its proper end and false means it
    // was broken off.
    while ((result.lastReadOk = request->read(buffer.data(), buffer.size(), count)) && count > 0) {
        result.body.append(buffer.data(), count);
    }
    // This is large enough for the header blocks these tests compare. The one test of an oversized
    // block makes its own calls with its own buffer.
    std::array<char, 5000> raw{};
    result.headersOk = request->queryRawHeaders(raw.data(), raw.size());
    // The assignment copies up to the first zero byte, so it depends on the query ending its text
    // with one.
    if (result.headersOk) result.rawHeaders = raw.data();
    return result;
}

// Direct access keeps requests to the loopback servers from passing through a proxy, which would
// change the request line the tests compare.
std::unique_ptr<InternetSession> directSession() {
    auto session = InternetSession::open(kAgent, INTERNET_OPEN_TYPE_DIRECT);
    EXPECT_NE(session, nullptr);
    return session;
}

// Restores the process-wide limits when a test that changed them ends.
class LimitsGuard {
public:
    // The old limits are saved in the initializer list, before the body installs the new ones.
    // Reversing that order would save the test's own limits and leak them into later tests.
    explicit LimitsGuard(const TransferLimits& limits) : m_saved(transferLimits()) {
        setTransferLimits(limits);
    }
    // Running in the destructor covers the early return of a failed ASSERT as well as the normal
    // end of a test.
    ~LimitsGuard() { setTransferLimits(m_saved); }
    // A copy would put the limits back a second time, possibly while the original guard's limits
    // should still hold.
    LimitsGuard(const LimitsGuard&) = delete;
    LimitsGuard& operator=(const LimitsGuard&) = delete;

private:
    TransferLimits m_saved;
};

// A transfer counts as stalled when it stays under 100 bytes a second for one second, which lets
// the stall tests finish quickly. Fields not set here keep their defaults.
TransferLimits quickLimits() {
    TransferLimits limits;
    limits.connectTimeout = std::chrono::milliseconds(2000);
    limits.lowSpeedBytesPerSecond = 100;
    limits.lowSpeedTime = std::chrono::seconds(1);
    return limits;
}

// --- the wire --------------------------------------------------------------

TEST(InetSessionTest, PostCarriesOnlyTheCallersLinesHostAgentAndLength) {
    RawServer server(replyHello);
    auto session = directSession();
    // Large enough that a client would normally ask for "100-continue".
    const std::string body(2 * 1024 * 1024, 'b');
    // The caller's header text has no line break at its end, so this also checks that the last
    // header is still closed before Content-Length follows.
    const Exchange result = exchange(*session, "127.0.0.1", server.port(), "POST", "/p?q=1", kFlags,
                                     "X-One: 1\r\nX-Two: 2", body);
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(result.body, "hello");
    ASSERT_EQ(server.requests().size(), 1u);
    // The whole request is compared, not searched, so one additional header such as Accept or
    // Expect, or a change of order, fails the test. The length is 2 * 1024 * 1024 = 2097152.
    EXPECT_EQ(server.requests()[0], "POST /p?q=1 HTTP/1.1\r\n" + hostLine(server) +
                                        "User-Agent: agent/1.0\r\n"
                                        "X-One: 1\r\n"
                                        "X-Two: 2\r\n"
                                        "Content-Length: 2097152\r\n"
                                        "\r\n" +
                                        body);
}

// The length line depends on whether a body was passed, not on the verb: a GET with an empty body
// carries "Content-Length: 0", and a GET without one has no such line.
TEST(InetSessionTest, EmptyBodyIsSentAsLengthZeroAndNoBodyAsNoLength) {
    RawServer server(replyHello);
    auto session = directSession();
    exchange(*session, "127.0.0.1", server.port(), "POST", "/", kFlags, "", std::string_view());
    exchange(*session, "127.0.0.1", server.port(), "GET", "/", kFlags, "", std::string_view());
    exchange(*session, "127.0.0.1", server.port(), "GET", "/", kFlags, "");
    const std::vector<std::string> expected = {
        "POST / HTTP/1.1\r\n" + hostLine(server) + "User-Agent: agent/1.0\r\nContent-Length: 0\r\n\r\n",
        "GET / HTTP/1.1\r\n" + hostLine(server) + "User-Agent: agent/1.0\r\nContent-Length: 0\r\n\r\n",
        "GET / HTTP/1.1\r\n" + hostLine(server) + "User-Agent: agent/1.0\r\n\r\n",
    };
    // The exchanges run one after another, so the recorded requests stand in call order and can be
    // compared as one list.
    EXPECT_EQ(server.requests(), expected);
}

TEST(InetSessionTest, CallersUserAgentLineReplacesTheSessionsAndVersionCanBeOld) {
    RawServer server(replyHello);
    auto session = directSession();
    // The lower-case name must still be recognised as User-Agent, or both lines would be sent. The
    // blank line at the end of the caller's text must not close the header block twice.
    exchange(*session, "127.0.0.1", server.port(), "GET", "/", kFlags,
             "user-agent: mine\r\nAccept: */*\r\n\r\n", std::nullopt, "HTTP/1.0");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "GET / HTTP/1.0\r\n" + hostLine(server) + "user-agent: mine\r\nAccept: */*\r\n\r\n");
}

TEST(InetSessionTest, LineBreaksNeverReachTheWireRaw) {
    RawServer server(replyHello);
    auto session = InternetSession::open("agent\r\nX-Agent-Injected: 1", INTERNET_OPEN_TYPE_DIRECT);
    ASSERT_NE(session, nullptr);
    // The agent is cut at its first line break, so the text after it never becomes a header line.
    EXPECT_EQ(session->agent(), "agent");
    const Exchange result =
        exchange(*session, "127.0.0.1", server.port(), "GET",
                 "/a b\r\nX-Object-Injected: 1\t\x7F/\xC4\xE3?k=\xC4\xE3\x01", kFlags,
                 "X-Cookie: a=1\rX-Header-Injected: 1\nX-Lf: 2\r\n\r\nX-Last: 3");
    EXPECT_TRUE(result.sent);
    ASSERT_EQ(server.requests().size(), 1u);
    // In the path, space, CR, LF and tab become %20, %0D, %0A and %09, the bytes C4 E3 become
    // lower-case %c4%e3, and 7F stays raw. In the query C4 E3 stay raw but 01 becomes %01. In the
    // headers a lone CR drops the rest of its line, a lone LF ends a line, and the blank line is
    // skipped, so X-Last still belongs to the header block.
    EXPECT_EQ(server.requests()[0],
              "GET /a%20b%0D%0AX-Object-Injected:%201%09%7F/%c4%e3?k=\xC4\xE3%01 HTTP/1.1\r\n" +
                  hostLine(server) +
                  "User-Agent: agent\r\n"
                  "X-Cookie: a=1\r\n"
                  "X-Lf: 2\r\n"
                  "X-Last: 3\r\n"
                  "\r\n");
}

TEST(InetSessionTest, SecureRequestSpeaksTls) {
    // The first bytes are not HTTP text, so the handler records a raw read instead of waiting for
    // a request. It then returns without answering the handshake, which is why the send must fail.
    RawServer server([](RawConnection& c) { c.record(c.readSome()); });
    auto session = directSession();
    const Exchange result = exchange(*session, "127.0.0.1", server.port(), "GET", "/",
                                     kFlags | INTERNET_FLAG_SECURE, "");
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.body, "");
    ASSERT_EQ(server.requests().size(), 1u);
    // Checked first because the next line indexes the first byte.
    ASSERT_FALSE(server.requests()[0].empty());
    EXPECT_EQ(server.requests()[0][0], '\x16');  // a TLS handshake record
}

// --- opening ---------------------------------------------------------------

TEST(InetSessionTest, ConnectRefusesWhatCannotBeAServer) {
    auto direct = directSession();
    // Nothing has to listen on the port: connect checks the host and the port range, and the
    // server is contacted only when a request is sent. The refused-port test relies on the same
    // split.
    EXPECT_NE(direct->connect("127.0.0.1", 80), nullptr);
    EXPECT_NE(direct->connect("localhost", 0), nullptr);
    // Names under .invalid are reserved and never resolve, so this fails on the name and not on
    // the port.
    EXPECT_EQ(direct->connect("nonexistent.invalid", 80), nullptr);
    EXPECT_EQ(direct->connect("", 80), nullptr);
    // A host holding URL punctuation such as "?" or "@" would change the meaning of an address
    // built from it, so it is refused outright.
    EXPECT_EQ(direct->connect("x.y?q=1", 80), nullptr);
    EXPECT_EQ(direct->connect("u@127.0.0.1", 80), nullptr);
    // Ports run from 0 to 65535 inclusive; these two rows stand just outside each end.
    EXPECT_EQ(direct->connect("127.0.0.1", 65536), nullptr);
    EXPECT_EQ(direct->connect("127.0.0.1", -1), nullptr);
    // Behind a proxy the proxy resolves the name.
    auto proxied = InternetSession::open(kAgent, INTERNET_OPEN_TYPE_PROXY, "http=127.0.0.1:9", "");
    ASSERT_NE(proxied, nullptr);
    EXPECT_NE(proxied->connect("nonexistent.invalid", 80), nullptr);

    auto connection = direct->connect("127.0.0.1", 80);
    EXPECT_NE(connection->openRequest("GET", "/", "HTTP/1.1", kFlags), nullptr);
    EXPECT_EQ(connection->openRequest("", "/", "HTTP/1.1", kFlags), nullptr);
    // A space inside the verb would add another field to the request line, so it is refused like
    // an empty verb or an empty object.
    EXPECT_EQ(connection->openRequest("GET /x", "/", "HTTP/1.1", kFlags), nullptr);
    EXPECT_EQ(connection->openRequest("GET", "", "HTTP/1.1", kFlags), nullptr);
}

// For http and https, nullopt expects a direct connection for that scheme, while the empty string
// is what the preconfigured access type reports. The two must not be treated as equal.
struct ProxyRow {
    const char* name;
    int accessType;
    std::optional<std::string_view> proxy;
    bool opens;
    std::optional<std::string> http;
    std::optional<std::string> https;
};

TEST(InetSessionTest, ProxyListServesOnlyTheSchemesItNames) {
    const ProxyRow kRows[] = {
        {"direct", INTERNET_OPEN_TYPE_DIRECT, std::nullopt, true, std::nullopt, std::nullopt},
        {"system", INTERNET_OPEN_TYPE_PRECONFIG, std::nullopt, true, "", ""},
        {"http only", INTERNET_OPEN_TYPE_PROXY, "http=p:81", true, "http://p:81", std::nullopt},
        {"both schemes", INTERNET_OPEN_TYPE_PROXY, "p:81", true, "http://p:81", "http://p:81"},
        {"list", INTERNET_OPEN_TYPE_PROXY, "ftp=f:1 https=s:2;http=http://h:3", true, "http://h:3",
         "http://s:2"},
        {"empty value goes direct", INTERNET_OPEN_TYPE_PROXY, "http=", true, std::nullopt, std::nullopt},
        {"not an http proxy", INTERNET_OPEN_TYPE_PROXY, "http=socks5://p:1", false, std::nullopt,
         std::nullopt},
        {"unknown access type", 2, std::nullopt, false, std::nullopt, std::nullopt},
    };
    for (const ProxyRow& row : kRows) {
        SCOPED_TRACE(row.name);
        auto session = InternetSession::open(kAgent, row.accessType, row.proxy, "");
        ASSERT_EQ(session != nullptr, row.opens);
        // A row that must not open has no session to question.
        if (!session) continue;
        EXPECT_EQ(session->proxyFor("http"), row.http);
        EXPECT_EQ(session->proxyFor("https"), row.https);
    }
}

TEST(InetSessionTest, ProxyGetsTheAbsoluteFormAndNoProxyHeaders) {
    RawServer proxy(replyHello);
    // The target name cannot resolve, so a "hello" reply shows that the name went to the proxy
    // unresolved.
    auto session = InternetSession::open(kAgent, INTERNET_OPEN_TYPE_PROXY,
                                         "http=127.0.0.1:" + std::to_string(proxy.port()), "");
    ASSERT_NE(session, nullptr);
    const Exchange result =
        exchange(*session, "films.invalid", 8080, "GET", "/p?q=1", kFlags, "X-A: 1");
    EXPECT_EQ(result.body, "hello");
    ASSERT_EQ(proxy.requests().size(), 1u);
    // A proxy needs the full address in the request line to know where to forward. Port 8080 must
    // appear both there and in Host.
    EXPECT_EQ(proxy.requests()[0],
              "GET http://films.invalid:8080/p?q=1 HTTP/1.1\r\n"
              "Host: films.invalid:8080\r\n"
              "User-Agent: agent/1.0\r\n"
              "X-A: 1\r\n"
              "\r\n");
}

// --- replies ---------------------------------------------------------------

void redirectOnce(RawConnection& c) {
    c.readRequest();
    // The handler tells the hops apart by connection index, so it counts on the client opening a
    // new connection for the redirected request. The second connection gets the final reply.
    if (c.index() == 0) {
        c.send("HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 5\r\n\r\nmoved");
    } else {
        c.send("HTTP/1.1 200 OK\r\nX-Final: yes\r\nContent-Length: 5\r\n\r\nfinal");
    }
}

TEST(InetSessionTest, RedirectIsFollowedAndOnlyTheFinalReplyIsKept) {
    RawServer server(redirectOnce);
    auto session = directSession();
    const Exchange result = exchange(*session, "127.0.0.1", server.port(), "GET", "/first", kFlags, "X-A: 1");
    EXPECT_TRUE(result.sent);
    EXPECT_TRUE(result.lastReadOk);
    EXPECT_EQ(result.body, "final");
    // Neither the 302 headers nor its body "moved" may leak into the result, and the block ends
    // after its last header line, without the blank line that closes it on the wire.
    EXPECT_EQ(result.rawHeaders, "HTTP/1.1 200 OK\r\nX-Final: yes\r\nContent-Length: 5\r\n");
    ASSERT_EQ(server.requests().size(), 2u);
    // The caller's headers are repeated on the redirected request, here to the same host.
    EXPECT_EQ(server.requests()[1],
              "GET /next HTTP/1.1\r\n" + hostLine(server) + "User-Agent: agent/1.0\r\nX-A: 1\r\n\r\n");
}

TEST(InetSessionTest, NoAutoRedirectKeepsTheRedirectReply) {
    RawServer server(redirectOnce);
    auto session = directSession();
    const Exchange result = exchange(*session, "127.0.0.1", server.port(), "GET", "/first",
                                     kFlags | INTERNET_FLAG_NO_AUTO_REDIRECT, "");
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(result.body, "moved");
    EXPECT_EQ(result.rawHeaders, "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 5\r\n");
    // The single connection shows that the Location was only reported, not fetched.
    EXPECT_EQ(server.connectionCount(), 1);
}

// Every reply redirects again, so only the limit can end this request.
TEST(InetSessionTest, RedirectsAreBounded) {
    TransferLimits limits;
    limits.maxRedirects = 3;
    const LimitsGuard guard(limits);
    RawServer server([](RawConnection& c) {
        c.readRequest();
        c.send("HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
    });
    auto session = directSession();
    const Exchange result = exchange(*session, "127.0.0.1", server.port(), "GET", "/", kFlags, "");
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.body, "");
    // Although the send failed, the headers of the last redirect stay readable.
    EXPECT_TRUE(result.headersOk);
    EXPECT_EQ(result.rawHeaders, "HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n");
    // One original request plus three followed redirects makes four; the fourth 302 is the one
    // that exceeds the limit.
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST(InetSessionTest, RedirectToHttpsOnlyWhenTheFlagAllowsIt) {
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        // This server never completes a handshake, so the send fails in both rounds. Only its
        // connection count tells whether the redirect was followed.
        RawServer server([](RawConnection& c) { c.record(c.readSome()); });
        // The Location needs the server's own port, known only now.
        RawServer redirector([&server](RawConnection& c) {
            c.readRequest();
            c.send("HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1:" + std::to_string(server.port()) +
                   "/\r\nContent-Length: 0\r\n\r\n");
        });
        auto session = directSession();
        const std::uint32_t flags = allowed ? kFlags | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS : kFlags;
        const Exchange result = exchange(*session, "127.0.0.1", redirector.port(), "GET", "/", flags, "");
        EXPECT_FALSE(result.sent);
        EXPECT_EQ(server.connectionCount(), allowed ? 1 : 0);
    }
}

TEST(InetSessionTest, CookieStoreIsSharedUnlessNoCookies) {
    // The cookies live under "/jar", apart from every other test's requests.
    RawServer server([](RawConnection& c) {
        // The reply is chosen by connection index, so the four exchanges below must keep their
        // order and each use its own connection.
        c.readRequest();
        if (c.index() == 0) {
            c.send("HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc; Path=/jar\r\nContent-Length: 0\r\n\r\n");
        } else if (c.index() == 1) {
            c.send("HTTP/1.1 200 OK\r\nSet-Cookie: other=1; Path=/jar\r\nContent-Length: 0\r\n\r\n");
        } else {
            c.send(okReply(""));
        }
    });
    auto first = directSession();
    auto second = directSession();
    const int port = server.port();
    exchange(*first, "127.0.0.1", port, "GET", "/jar/1", kFlags, "");  // sets sid
    exchange(*first, "127.0.0.1", port, "GET", "/jar/2", kFlags | INTERNET_FLAG_NO_COOKIES, "");  // other: dropped
    exchange(*second, "127.0.0.1", port, "GET", "/jar/3", kFlags, "");
    exchange(*second, "127.0.0.1", port, "GET", "/jar/4", kFlags | INTERNET_FLAG_NO_COOKIES, "");
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    // The sid cookie is already stored here, so its absence shows that the flag also stops
    // sending, not just storing.
    EXPECT_EQ(requests[1], "GET /jar/2 HTTP/1.1\r\n" + hostLine(server) + "User-Agent: agent/1.0\r\n\r\n");
    // The second session sends a cookie the first one received, and "other" is missing because the
    // reply that set it came to a request with the no-cookies flag.
    EXPECT_EQ(requests[2], "GET /jar/3 HTTP/1.1\r\n" + hostLine(server) +
                               "User-Agent: agent/1.0\r\nCookie: sid=abc\r\n\r\n");
    EXPECT_EQ(requests[3], "GET /jar/4 HTTP/1.1\r\n" + hostLine(server) + "User-Agent: agent/1.0\r\n\r\n");
}

TEST(InetSessionTest, HeaderBlockOverTheBufferIsCutAndZeroEnded) {
    const std::string big(6000, 'x');
    RawServer server([&big](RawConnection& c) {
        c.readRequest();
        c.send("HTTP/1.1 200 OK\r\nX-Big: " + big + "\r\nContent-Length: 0\r\n\r\n");
    });
    auto session = directSession();
    auto connection = session->connect("127.0.0.1", server.port());
    auto request = connection->openRequest("GET", "/", "HTTP/1.1", kFlags);
    ASSERT_TRUE(request->send(""));
    // Filled with spaces so that the closing zero can only come from the query itself.
    std::string buffer(5000, ' ');
    ASSERT_TRUE(request->queryRawHeaders(buffer.data(), buffer.size()));
    // Of the 5000 bytes, 4999 hold header text and the last is the zero. The call still reports
    // success although the block was cut.
    EXPECT_EQ(buffer, ("HTTP/1.1 200 OK\r\nX-Big: " + big).substr(0, 4999) + '\0');
}

TEST(InetSessionTest, BodyCutMidwayGivesTheBytesThatArrived) {
    // The handler returns after 10 of the 100 announced bytes, which ends the connection early.
    // The client must hand over those 10 through good reads and fail only afterwards.
    RawServer server([](RawConnection& c) {
        c.readRequest();
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
    });
    auto session = directSession();
    const Exchange result = exchange(*session, "127.0.0.1", server.port(), "GET", "/", kFlags, "");
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(result.body, "0123456789");
    EXPECT_FALSE(result.lastReadOk);
}

TEST(InetSessionTest, BodyOverTheCapEndsAtTheCap) {
    TransferLimits limits;
    limits.maxBodyBytes = 3000;
    const LimitsGuard guard(limits);
    std::string body;
    for (int i = 0; i < 1000; ++i) body += "abcdefghij";  // 10000 bytes
    struct Case {
        const char* name;
        std::string reply;
        std::string expected;
        // Whether the final read should succeed: true only when the body ended by itself and not
        // at the cap.
        bool complete;
    };
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Each chunk is 1000 bytes, 3e8 in hexadecimal, and ten of them make up the 10000-byte body.
    // No total is announced, so the cap has to be applied while the data arrives.
    for (int i = 0; i < 10; ++i) chunked += "3e8\r\n" + body.substr(static_cast<std::size_t>(i) * 1000, 1000) + "\r\n";
    chunked += "0\r\n\r\n";
    // The first two bodies are cut to 3000 bytes and end in a failed read. The third is exactly
    // 3000 bytes, which must count as complete, so the cap itself is still allowed.
    const Case cases[] = {
        {"declared length", okReply(body), body.substr(0, 3000), false},
        {"chunked", chunked, body.substr(0, 3000), false},
        {"exactly the cap", okReply(body.substr(0, 3000)), body.substr(0, 3000), true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        RawServer server([&item](RawConnection& c) {
            c.readRequest();
            c.send(item.reply);
        });
        auto session = directSession();
        const Exchange result = exchange(*session, "127.0.0.1", server.port(), "GET", "/", kFlags, "");
        // A declared length over the cap does not fail the send; the limit shows only when the
        // body is read.
        EXPECT_TRUE(result.sent);
        EXPECT_EQ(result.body, item.expected);
        EXPECT_EQ(result.lastReadOk, item.complete);
    }
}

TEST(InetSessionTest, StallingServerEndsTheTransfer) {
    const LimitsGuard guard(quickLimits());
    for (const bool afterHeaders : {true, false}) {
        SCOPED_TRACE(afterHeaders);
        RawServer server([afterHeaders](RawConnection& c) {
            c.readRequest();
            if (afterHeaders) c.send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nstart");
            // The connection stays open and silent, so the client has to give up through its own
            // low-speed limit and not through a close.
            c.stall();
        });
        auto session = directSession();
        const Exchange result = exchange(*session, "127.0.0.1", server.port(), "GET", "/", kFlags, "");
        // With headers received the send has succeeded and the stall shows in a later read.
        // Without them the send itself fails and there are no headers to query.
        EXPECT_EQ(result.sent, afterHeaders);
        EXPECT_EQ(result.body, afterHeaders ? "start" : "");
        EXPECT_FALSE(result.lastReadOk);
        EXPECT_EQ(result.headersOk, afterHeaders);
    }
}

TEST(InetSessionTest, SlowButSteadyServerCompletes) {
    const LimitsGuard guard(quickLimits());
    const std::string piece(300, 's');
    RawServer server([&piece](RawConnection& c) {
        c.readRequest();
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 1500\r\n\r\n");
        // 300 bytes every 300 ms is about 1000 bytes a second, well over the floor of 100. The
        // five pieces take about 1.5 s, longer than the one-second low-speed window, so this shows
        // that the limit judges speed and not total time.
        for (int i = 0; i < 5 && c.pause(std::chrono::milliseconds(300)); ++i) c.send(piece);
    });
    auto session = directSession();
    const Exchange result = exchange(*session, "127.0.0.1", server.port(), "GET", "/", kFlags, "");
    EXPECT_TRUE(result.sent);
    EXPECT_TRUE(result.lastReadOk);
    EXPECT_EQ(result.body, std::string(1500, 's'));
}

TEST(InetSessionTest, RefusedPortGivesNoReply) {
    auto session = directSession();
    // Connecting still yields a handle, as no server is contacted at that point; the refusal
    // appears when the request is sent.
    const Exchange result = exchange(*session, "127.0.0.1", test::refusedPort(), "GET", "/", kFlags, "");
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.body, "");
    EXPECT_FALSE(result.lastReadOk);
    EXPECT_FALSE(result.headersOk);
}

}  // namespace
}  // namespace lumvar::net
