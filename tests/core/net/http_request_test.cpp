// The request routine against raw loopback servers: the request as it reaches
// the server, and what the option variables hold afterwards.
#include "core/net/http_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/raw_server.h"

namespace lumvar::net {
namespace {

using net::Method;
using test::okReply;
using test::RawConnection;
using test::RawServer;
using test::replyWith;

// Sent right after the Host line when the caller's lines hold no agent. It is not written back to
// extraHeaders, unlike the other defaults.
constexpr std::string_view kDefaultAgentLine =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; VX7KP; .NET CLR 2.0.50727; "
    ".NET CLR 3.0.04506.648; .NET CLR 3.5.21022)\r\n";
// The defaults that follow the Referer line. That line holds the request's address, so each test
// puts it in front itself.
constexpr std::string_view kDefaultTail =
    "Accept: */*\r\n"
    "Accept-Language: zh-cn\r\n"
    "Content-Type: application/x-www-form-urlencoded\r\n";

// Each test has a session of its own: no cookie reaches another test.
class HttpRequestTest : public ::testing::Test {
protected:
    net::Session session;
};

// The server's port differs from run to run and is not the default one for http, so it has to
// appear in the Host line.
std::string hostLine(const RawServer& server) {
    return "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
}

// --- the request -----------------------------------------------------------

TEST_F(HttpRequestTest, GetWithNothingGivenSendsTheFourDefaultLines) {
    RawServer server(replyWith(okReply("hello")));
    const std::string address = server.url("/page?x=1");
    HttpRequestOptions options;
    EXPECT_EQ(sendHttpRequest(session, address, options), "hello");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], "GET /page?x=1 HTTP/1.1\r\n" + hostLine(server) +
                                        std::string(kDefaultAgentLine) + "Referer: " + address + "\r\n" +
                                        std::string(kDefaultTail) + "\r\n");
    // The routine writes the completed header lines back to the caller's options. The agent line
    // is missing from them, and the last line has no line break.
    EXPECT_EQ(options.extraHeaders, "Referer: " + address +
                                        "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
                                        "Content-Type: application/x-www-form-urlencoded");
    // The raw block begins with the status line and keeps the line break of its last header, but
    // not the blank line that ends the headers.
    EXPECT_EQ(options.rawHeaders, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n");
    // The reply has no Location line and the variable came in empty, so it receives the whole raw
    // block.
    EXPECT_EQ(options.returnedHeaders, options.rawHeaders);
    EXPECT_EQ(options.returnedCookies, "");
}

// One request with both ways of giving a body, postText and postBytes, and what should reach the
// server.
struct BodyRow {
    const char* name;
    Method method;
    std::string_view postText;
    std::string_view postBytes;
    std::string_view verb;
    std::optional<std::string_view> sentBody;  // nullopt: no body, no Content-Length
};

TEST_F(HttpRequestTest, MethodChoosesTheVerbAndWhetherABodyIsSent) {
    // A GET with a body is the request API's (net::send), not the routine's.
    const BodyRow kRows[] = {
        {"post, empty body", Method::Post, "", "", "POST", ""},
        {"post text", Method::Post, "k=v", "", "POST", "k=v"},
        {"post bytes win", Method::Post, "k=v", "b=1", "POST", "b=1"},
        {"get sends no body", Method::Get, "k=v", "", "GET", std::nullopt},
    };
    // Each row has a new server, so that requests()[0] is the request of that row.
    for (const BodyRow& row : kRows) {
        SCOPED_TRACE(row.name);
        RawServer server(replyWith(okReply("")));
        const std::string address = server.url("/search.asp?keyword=%C4%E3");
        HttpRequestOptions options;
        options.method = row.method;
        options.postText = std::string(row.postText);
        options.postBytes = std::string(row.postBytes);
        sendHttpRequest(session, address, options);
        // An empty body is not the same as none: a POST with "" still sends "Content-Length: 0",
        // while for a GET (nullopt) the line is missing altogether.
        const std::string length =
            row.sentBody ? "Content-Length: " + std::to_string(row.sentBody->size()) + "\r\n" : "";
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0], std::string(row.verb) + " /search.asp?keyword=%C4%E3 HTTP/1.1\r\n" +
                                            hostLine(server) + std::string(kDefaultAgentLine) +
                                            "Referer: " + address + "\r\n" + std::string(kDefaultTail) +
                                            length + "\r\n" + std::string(row.sentBody.value_or("")));
        // After a POST, postBytes holds the body that was sent, so postText "k=v" ends up there as
        // well. A GET leaves postBytes as it came in.
        EXPECT_EQ(options.postBytes, row.sentBody ? *row.sentBody : row.postBytes);
    }
}

struct HeaderRow {
    const char* name;
    std::string_view extraHeaders;
    // Lines between the Host line and the end of the header block.
    std::string_view sentLines;
};

// The caller's agent is recognised in any letter case, the Referer only as spelled: "user-agent:
// abc" keeps the default agent out, while "referer: ..." still gets a "Referer:" line added after
// it.
TEST_F(HttpRequestTest, CallersHeaderLinesComeFirstAndDefaultsFillTheGaps) {
    // "@" stands for the request's address.
    constexpr HeaderRow kRows[] = {
        {"caller's agent and one more line", "User-Agent: abc\r\nX-More: 1",
         "User-Agent: abc\r\nX-More: 1\r\nReferer: @\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\n"},
        {"lower-case agent without line end", "user-agent: abc",
         "user-agent: abc\r\nReferer: @\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\n"},
        {"lower-case referer gets a Referer too", "referer: http://r.example/",
         "#referer: http://r.example/\r\nReferer: @\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\n"},
        {"caller's own defaults stay",
         "Referer: http://r.example/\r\nAccept: text/html\r\n"
         "Accept-Language: en\r\nContent-Type: text/plain",
         "#Referer: http://r.example/\r\nAccept: text/html\r\nAccept-Language: en\r\n"
         "Content-Type: text/plain\r\n"},
        // The agent falls back to everything after the block's first ":", over
        // several lines; cut at the first line break it is "1", and the lines
        // after it are not sent a second time inside the agent.
        {"agent fallback cut at the line break", "X-Info: 1\r\nX-Inject: 2\r\nX-Q: User-Agent:",
         "$User-Agent: 1\r\nX-Info: 1\r\nX-Inject: 2\r\nX-Q: User-Agent:\r\nReferer: @\r\n"
         "Accept: */*\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n"},
    };
    for (const HeaderRow& row : kRows) {
        SCOPED_TRACE(row.name);
        RawServer server(replyWith(okReply("")));
        const std::string address = server.url("/d/1.html");
        HttpRequestOptions options;
        options.extraHeaders = std::string(row.extraHeaders);
        sendHttpRequest(session, address, options);
        std::string lines(row.sentLines);
        // "#": the default agent comes first; "$": the lines hold their own.
        std::string agentLine;
        if (lines.front() == '#') {
            lines.erase(0, 1);
            agentLine = kDefaultAgentLine;
        } else if (lines.front() == '$') {
            lines.erase(0, 1);
        }
        // The search starts again at the front after each replacement, so the loop ends only
        // because the address itself holds no "@".
        for (std::size_t at = lines.find('@'); at != std::string::npos; at = lines.find('@')) {
            lines.replace(at, 1, address);
        }
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0],
                  "GET /d/1.html HTTP/1.1\r\n" + hostLine(server) + agentLine + lines + "\r\n");
    }
}

// Each space becomes %20 and the line break %0D%0A, so the whole text stays inside the request
// line and "X-Evil" never starts a header line of its own. The Referer is built from the escaped
// address too, otherwise the break would come back there.
TEST_F(HttpRequestTest, AddressLineBreaksCannotSplitTheRequest) {
    RawServer server(replyWith(okReply("")));
    const std::string address = server.url("/a b\r\nX-Evil: 1");
    HttpRequestOptions options;
    sendHttpRequest(session, address, options);
    const std::string escaped = server.url("/a%20b%0D%0AX-Evil:%201");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], "GET /a%20b%0D%0AX-Evil:%201 HTTP/1.1\r\n" + hostLine(server) +
                                        std::string(kDefaultAgentLine) + "Referer: " + escaped + "\r\n" +
                                        std::string(kDefaultTail) + "\r\n");
}

TEST_F(HttpRequestTest, ProxyGetsTheAbsoluteAddress) {
    // The proxy is a plain loopback server that answers by itself. The host in the address cannot
    // be looked up, so "via proxy" comes back only if the name is passed on to the proxy
    // unresolved.
    RawServer proxy(replyWith(okReply("via proxy")));
    const std::string address =
        "http://films.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid:8080/p?q=1";
    HttpRequestOptions options;
    // The proxy is given as host and port without a scheme.
    options.proxy = "127.0.0.1:" + std::to_string(proxy.port());
    EXPECT_EQ(sendHttpRequest(session, address, options), "via proxy");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(
        proxy.requests()[0],
        "GET "
        "http://films.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid:8080/p?q=1 "
        "HTTP/1.1\r\n"
        "Host: films.no-lookup-a-dns-label-over-63-bytes-fails-before-any-query-is-sent.invalid:8080\r\n" +
            std::string(kDefaultAgentLine) + "Referer: " + address + "\r\n" + std::string(kDefaultTail) +
            "\r\n");
}

TEST_F(HttpRequestTest, SecureAddressSpeaksTls) {
    // The handler records the first bytes and sends nothing back, so the TLS handshake cannot
    // finish and the body below is empty.
    RawServer server([](RawConnection& c) { c.record(c.readSome()); });
    const std::string address = "https://127.0.0.1:" + std::to_string(server.port()) + "/";
    EXPECT_EQ(sendHttpRequest(session, address), "");
    ASSERT_EQ(server.requests().size(), 1u);
    // Must hold before the next line, which reads the first byte of the recorded text.
    ASSERT_FALSE(server.requests()[0].empty());
    EXPECT_EQ(server.requests()[0][0], '\x16');  // a TLS handshake record
}

// --- cookies ---------------------------------------------------------------

constexpr std::string_view kTwoCookies =
    "HTTP/1.1 200 OK\r\n"
    "Set-Cookie: a=1; path=/\r\n"
    "Set-Cookie: b=2; HttpOnly\r\n"
    "Content-Length: 0\r\n\r\n";

// Cookie text counts as given once the optional holds a value, even an empty one. In the "given"
// row b=0 gives way to the reply's b=2 and sid=x is kept behind the new cookies, so the result is
// "a=1; b=2; sid=x".
TEST_F(HttpRequestTest, GivenCookieTextReceivesTheMergedCookiesAndTheStoreStaysOut) {
    struct Row {
        const char* name;
        std::string_view cookieText;
        std::string_view cookieLine;
        std::string_view merged;
    };
    constexpr Row kRows[] = {
        {"given empty", "", "", "a=1; b=2"},
        {"given", "sid=x; b=0", "Cookie: sid=x; b=0\r\n", "a=1; b=2; sid=x"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The first reply sets two cookies, the second none. Both requests go to the same server,
        // so a cookie kept by the session would show up in the second one.
        RawServer server(test::replyInTurn({std::string(kTwoCookies), okReply("")}));
        HttpRequestOptions options;
        options.cookieText = std::string(row.cookieText);
        sendHttpRequest(session, server.url("/"), options);
        // The store stayed off: a later request without cookie text sends none.
        sendHttpRequest(session, server.url("/again"));
        const std::vector<std::string> requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        // The Cookie line comes last, after all default lines. With empty cookie text there is no
        // such line at all.
        EXPECT_EQ(requests[0], "GET / HTTP/1.1\r\n" + hostLine(server) + std::string(kDefaultAgentLine) +
                                   "Referer: " + server.url("/") + "\r\n" + std::string(kDefaultTail) +
                                   std::string(row.cookieLine) + "\r\n");
        EXPECT_EQ(requests[1].find("Cookie"), std::string::npos);
        EXPECT_EQ(options.cookieText, row.merged);
        // Joined with ";" alone when cookie text is given; without it, the same two cookies come
        // back as "a=1; b=2".
        EXPECT_EQ(options.returnedCookies, "a=1;b=2");
    }
}

// The counterpart of the test above: with no cookie text the session keeps the reply's cookies and
// sends them by itself with the next request.
TEST_F(HttpRequestTest, WithoutCookieTextTheStoreKeepsTheReplysCookies) {
    RawServer server(
        test::replyInTurn({"HTTP/1.1 200 OK\r\n"
                           "Set-Cookie: a=1; path=/store\r\n"
                           "Set-Cookie: b=2; HttpOnly\r\n"
                           "Content-Length: 0\r\n\r\n",
                           okReply("")}));
    // The address lies under /store because cookie a is limited to that path; from elsewhere on
    // the server only b would be sent back.
    const std::string address = server.url("/store/x");
    HttpRequestOptions options;
    sendHttpRequest(session, address, options);
    EXPECT_EQ(options.returnedCookies, "a=1; b=2");
    // With the store in use the merged text is not written, so the optional stays without a value.
    // Otherwise the next call with these options would count as having cookie text.
    EXPECT_FALSE(options.cookieText.has_value());
    sendHttpRequest(session, address);
    ASSERT_EQ(server.requests().size(), 2u);
    const std::string second = server.requests()[1];
    // The store orders the cookies of a line by its own rules; the test only
    // asks that both come back.
    const std::size_t begin = second.find("\r\nCookie: ");
    ASSERT_NE(begin, std::string::npos);
    // The search starts two bytes on, past the line break that "\r\nCookie: " begins with; from
    // begin itself it would find that same break again.
    const std::size_t end = second.find("\r\n", begin + 2);
    // 10 is the length of "\r\nCookie: ", two bytes for the break and eight for the name, so the
    // piece holds the cookies alone.
    std::vector<std::string> sent = text::splitText(second.substr(begin + 10, end - begin - 10), "; ");
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"a=1", "b=2"}));
    // Cuts out the Cookie line with its own line break and keeps the break of the line before it.
    // What remains has to equal a request without cookies, byte for byte.
    EXPECT_EQ(second.substr(0, begin + 2) + second.substr(end + 2),
              "GET /store/x HTTP/1.1\r\n" + hostLine(server) + std::string(kDefaultAgentLine) +
                  "Referer: " + address + "\r\n" + std::string(kDefaultTail) + "\r\n");
}

// An entry is the text before the line's first ";". Without one the entry is empty but still
// counts: "a=1" and an empty entry join to "a=1;", and a single such line gives "".
TEST_F(HttpRequestTest, SetCookieWithoutSemicolonGivesAnEmptyEntry) {
    struct Row {
        const char* name;
        std::string_view cookieLines;
        std::string_view returned;
    };
    constexpr Row kRows[] = {
        {"only line without ;", "Set-Cookie: a=1\r\n", ""},
        {"second line without ;", "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n", "a=1;"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        RawServer server(
            replyWith("HTTP/1.1 200 OK\r\n" + std::string(row.cookieLines) + "Content-Length: 0\r\n\r\n"));
        HttpRequestOptions options;
        options.cookieText = "";  // keeps the store out of it
        sendHttpRequest(session, server.url("/"), options);
        EXPECT_EQ(options.returnedCookies, row.returned);
    }
}

// --- reply headers ---------------------------------------------------------

TEST_F(HttpRequestTest, ReturnedHeadersHoldTheLastLocationElseTheRawBlock) {
    // returnedHeaders is both input and output: a Location value overwrites it, and without one
    // the raw block fills it only if it came in empty. Of several Location lines the last one
    // counts, trimmed, and "Content-Location" matches as well.
    struct Row {
        const char* name;
        std::string_view headerLines;
        std::string_view before;
        std::string_view returned;  // "*": the raw header block
    };
    constexpr Row kRows[] = {
        {"two Location lines", "Location: /first\r\nX-A: 1\r\nLocation:  /second \r\n", "", "/second"},
        {"Content-Location counts", "Content-Location: /c\r\n", "", "/c"},
        {"none: raw block", "X-A: 1\r\n", "", "*"},
        {"none: incoming value stays", "X-A: 1\r\n", "kept", "kept"},
        {"incoming value overwritten", "Location: /l\r\n", "kept", "/l"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Ends after the last header's line break, the form in which rawHeaders is compared below.
        // The blank line the protocol needs is added only when the reply is built.
        const std::string head =
            "HTTP/1.1 200 OK\r\n" + std::string(row.headerLines) + "Content-Length: 2\r\n";
        RawServer server(replyWith(head + "\r\nok"));
        HttpRequestOptions options;
        options.returnedHeaders = std::string(row.before);
        EXPECT_EQ(sendHttpRequest(session, server.url("/"), options), "ok");
        EXPECT_EQ(options.rawHeaders, head);
        EXPECT_EQ(options.returnedHeaders, row.returned == "*" ? head : std::string(row.returned));
    }
}

// The bodies differ, "moved" and "final", so the returned text tells which of the two replies the
// caller got. Each server built from this handler is expected to begin with the 302.
const RawServer::Handler redirectOnce = test::replyInTurn({
    "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 5\r\n\r\nmoved",
    "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfinal",
});

TEST_F(HttpRequestTest, RedirectIsFollowedUnlessNoRedirect) {
    {
        SCOPED_TRACE("followed");
        RawServer server(redirectOnce);
        HttpRequestOptions options;
        EXPECT_EQ(sendHttpRequest(session, server.url("/first"), options), "final");
        // Only the last reply's headers remain. The Location of the 302 is gone, so
        // returnedHeaders falls back to the raw block of the 200.
        EXPECT_EQ(options.rawHeaders, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n");
        EXPECT_EQ(options.returnedHeaders, options.rawHeaders);
        ASSERT_EQ(server.requests().size(), 2u);
        // The 26 characters end right after "Host: ", just before the part that changes with the
        // port.
        EXPECT_EQ(server.requests()[1].substr(0, 26), "GET /next HTTP/1.1\r\nHost: ");
    }
    {
        SCOPED_TRACE("not followed");
        RawServer server(redirectOnce);
        HttpRequestOptions options;
        options.noRedirect = true;
        EXPECT_EQ(sendHttpRequest(session, server.url("/first"), options), "moved");
        EXPECT_EQ(options.rawHeaders, "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 5\r\n");
        // The Location value is given as the server wrote it; it is not turned into a full
        // address.
        EXPECT_EQ(options.returnedHeaders, "/next");
        // The server saw one connection only, so the target was not fetched behind the caller's
        // back.
        EXPECT_EQ(server.connectionCount(), 1);
    }
}

// A redirect to a host without an address ends an exchange that did have a
// reply: the reply's headers are kept, not dropped as if nothing was sent.
// (A label of over 63 bytes has no address without asking any name server.)
TEST_F(HttpRequestTest, ARedirectToAHostWithoutAddressKeepsTheReply) {
    const std::string nowhere = "http://" + std::string(70, 'a') + ".test/p";
    const std::string head = "HTTP/1.1 302 Found\r\nLocation: " + nowhere + "\r\nContent-Length: 0\r\n";
    RawServer server(replyWith(head + "\r\n"));
    HttpRequestOptions options;
    // An old value that has to be replaced. If the failed second step were treated like a request
    // that could not be opened, "old" would still be there.
    options.rawHeaders = "old";
    EXPECT_EQ(sendHttpRequest(session, server.url("/first"), options), "");
    EXPECT_EQ(options.rawHeaders, head);
    EXPECT_EQ(options.returnedHeaders, nowhere);
}

// The method changes with the redirect and the body goes with it. A Content-Length left in the
// second request would announce a body that never follows.
TEST_F(HttpRequestTest, PostRedirectedBy302IsFetchedWithGet) {
    RawServer server(redirectOnce);
    HttpRequestOptions options;
    options.method = Method::Post;
    options.postText = "k=v";
    EXPECT_EQ(sendHttpRequest(session, server.url("/first"), options), "final");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].substr(0, 20), "POST /first HTTP/1.1");
    EXPECT_EQ(server.requests()[1].substr(0, 18), "GET /next HTTP/1.1");
    EXPECT_EQ(server.requests()[1].find("Content-Length"), std::string::npos);
}

// The cut falls inside the long line: 17 bytes of status line and 7 of "X-Big: " leave room for
// 4975 of the 6000 x, and the Content-Length line is lost from the block.
TEST_F(HttpRequestTest, RawHeaderBlockEndsAfter4999Bytes) {
    const std::string head =
        "HTTP/1.1 200 OK\r\nX-Big: " + std::string(6000, 'x') + "\r\nContent-Length: 0\r\n";
    RawServer server(replyWith(head + "\r\n"));
    HttpRequestOptions options;
    sendHttpRequest(session, server.url("/"), options);
    EXPECT_EQ(options.rawHeaders, head.substr(0, 4999));
}

// --- bodies and failures ---------------------------------------------------

TEST_F(HttpRequestTest, EmptyBodyStillFillsTheOutputs) {
    // A 204 reply has no body, so an empty result does not mean failure here. The cookie line has
    // a ";", which is why its entry is "a=1" and not empty.
    RawServer server(replyWith("HTTP/1.1 204 No Content\r\nLocation: /l\r\nSet-Cookie: a=1; x\r\n\r\n"));
    HttpRequestOptions options;
    options.cookieText = "";
    EXPECT_EQ(sendHttpRequest(session, server.url("/"), options), "");
    EXPECT_EQ(options.rawHeaders, "HTTP/1.1 204 No Content\r\nLocation: /l\r\nSet-Cookie: a=1; x\r\n");
    EXPECT_EQ(options.returnedHeaders, "/l");
    // The empty cookie text that was passed in counts as given, so it receives the reply's cookie.
    EXPECT_EQ(options.cookieText, "a=1");
}

// The header promises 5000 bytes and 1500 arrive. The caller gets those with nothing in the result
// to mark it as incomplete.
TEST_F(HttpRequestTest, BodyCutMidwayGivesTheBytesThatArrived) {
    RawServer server(replyWith("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(1500, 'p')));
    EXPECT_EQ(sendHttpRequest(session, server.url("/")), std::string(1500, 'p'));
}

// The address is valid and only the connection fails, so the request has already been prepared:
// extraHeaders is filled in, and the outputs are then set as from an empty reply. Compare the next
// test, where nothing is touched.
TEST_F(HttpRequestTest, RefusedPortRunsTheScanOnNothing) {
    const std::string address = "http://127.0.0.1:" + std::to_string(test::refusedPort()) + "/p";
    HttpRequestOptions options;
    // A leftover from an earlier call; it has to be cleared, or it would look like a cookie of
    // this reply.
    options.returnedCookies = "old";
    options.cookieText = "a=1";
    EXPECT_EQ(sendHttpRequest(session, address, options), "");
    EXPECT_EQ(options.extraHeaders, "Referer: " + address +
                                        "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
                                        "Content-Type: application/x-www-form-urlencoded\r\nCookie: a=1");
    EXPECT_EQ(options.rawHeaders, "");
    EXPECT_EQ(options.returnedHeaders, "");
    EXPECT_EQ(options.returnedCookies, "");
    // There are no new cookies to merge, so the caller's text comes through unchanged.
    EXPECT_EQ(options.cookieText, "a=1");
}

// These addresses fail before the request is prepared, so no option may change. The empty result
// is the same as for a refused port; only the untouched variables tell the two apart.
TEST_F(HttpRequestTest, UnopenableRequestLeavesEveryOptionAsItWas) {
    const std::string kAddresses[] = {
        // A host without an address: a label over 63 bytes fails without
        // asking any name server.
        "http://" + std::string(70, 'n') + ".test/p",
        "http://x.y.z?q=1",         // the query stays in the host name
        "http://127.0.0.1:70000/",  // no such port
    };
    for (const std::string_view address : kAddresses) {
        SCOPED_TRACE(address);
        // Every field gets a value of its own except postBytes, so that any write to one of them
        // shows up below.
        HttpRequestOptions options;
        options.method = Method::Post;
        options.postText = "t=1";
        options.cookieText = "c=1";
        options.returnedCookies = "rc";
        options.extraHeaders = "X-A: 1";
        options.returnedHeaders = "rh";
        options.rawHeaders = "raw";
        EXPECT_EQ(sendHttpRequest(session, address, options), "");
        EXPECT_EQ(options.postText, "t=1");
        EXPECT_EQ(options.cookieText, "c=1");
        EXPECT_EQ(options.returnedCookies, "rc");
        EXPECT_EQ(options.extraHeaders, "X-A: 1");
        EXPECT_EQ(options.returnedHeaders, "rh");
        // Still empty although this is a POST with postText: the text is copied to postBytes only
        // for a request that could be opened.
        EXPECT_EQ(options.postBytes, "");
        EXPECT_EQ(options.rawHeaders, "raw");
    }
}

// Only the first colon separates, so "a: b: c" gives "b: c" and an address keeps the colon after
// its scheme. A line without a colon gives empty text, just like one with nothing after it.
TEST_F(HttpRequestTest, HeaderLineValueIsTheTrimmedTextAfterTheFirstColon) {
    EXPECT_EQ(headerLineValue("Location:  http://h/x "), "http://h/x");
    EXPECT_EQ(headerLineValue("a: b: c"), "b: c");
    EXPECT_EQ(headerLineValue(":v"), "v");
    EXPECT_EQ(headerLineValue("no colon"), "");
    EXPECT_EQ(headerLineValue(""), "");
}

}  // namespace
}  // namespace lumvar::net
