// The web access layer against servers that misbehave: every row ends, within
// the limits of its request, as the documented kind of reply with the
// documented body, for the request routine's exchange (requestPage) and the
// plain fetch's (fetchFile) alike; sendHttpRequest and fetchUrlBytes over
// them keep their outputs.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "core/settings/startup_rules.h"
#include "core/net/http_request.h"
#include "core/net/plain_fetch.h"
#include "core/net/request.h"
#include "core/net/session.h"
#include "tests/hostile/hostile_server.h"
#include "tests/support/proc_status.h"

namespace lumvar {
namespace {

using net::Method;
using net::Reply;
using net::ReplyKind;
using testing::HostileServer;
namespace mode = testing::mode;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBodyCap = std::size_t{1} << 20;

// Peak resident memory of the process so far, in KiB.
long peakRssKiB() { return test::procStatusKiB("VmHWM"); }

// Stalls end after a second below 100 bytes per second; bodies stop at 1 MiB;
// the whole request at 5 s. The named defaults (30 s, 64 MiB, 2 min) behave
// the same, only later.
net::Transport quickTransport() {
    net::Transport transport;
    transport.proxy.mode = net::ProxySetting::Mode::Direct;
    transport.limits.connectTimeout = std::chrono::milliseconds(2000);
    transport.limits.lowSpeedBytesPerSecond = 100;
    transport.limits.lowSpeedTime = std::chrono::seconds(1);
    transport.limits.deadline = std::chrono::seconds(5);
    transport.limits.maxBodyBytes = kBodyCap;
    transport.limits.maxRedirects = 10;
    return transport;
}

struct Timed {
    Reply reply;
    double seconds = 0;
};

Timed timed(const std::function<Reply()>& call) {
    const auto start = Clock::now();
    Timed out{call(), 0};
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return out;
}

Timed page(const std::string& address, const net::Transport& transport = quickTransport()) {
    net::Session session(transport);
    return timed([&] { return session.requestPage(address, Method::Get); });
}

Timed file(const std::string& address, const net::Transport& transport = quickTransport()) {
    net::Session session(net::Transport{}, transport);
    return timed([&] { return session.fetchFile(address); });
}

struct Routine {
    text::Bytes body;
    net::HttpRequestOptions options;
};

// The request routine (sendHttpRequest), for rows that end quickly under any limits.
Routine routine(const std::string& address, bool noRedirect = false) {
    Routine out;
    out.options.noRedirect = noRedirect;
    net::Session session;
    out.body = net::sendHttpRequest(session, address, out.options);
    return out;
}

std::string repeatedPrefix(std::size_t pieceLength, std::size_t total) {
    const std::string piece = HostileServer::bodyPrefix(pieceLength);
    std::string out;
    while (out.size() < total) out += piece;
    out.resize(total);
    return out;
}

struct Row {
    const char* name;
    std::string_view path;
    ReplyKind kind;
    bool complete;
    std::function<std::string()> expectedBody;
};

// What both exchanges give back, row by row.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"silent after accept", mode::kSilent, ReplyKind::TimedOut, false, [] { return std::string(); }},
        {"one byte every 2 s", mode::kDribble, ReplyKind::TimedOut, false, [] { return std::string(); }},
        {"a body that never ends stops at the cap", mode::kEndless, ReplyKind::Page, false,
         [] { return repeatedPrefix(64 * 1024, kBodyCap); }},
        {"Content-Length larger than sent, then close", mode::kShort, ReplyKind::Page, false,
         [] { return HostileServer::bodyPrefix(HostileServer::kSentBeforeClose); }},
        {"reset mid-body", mode::kReset, ReplyKind::Page, false,
         [] { return HostileServer::bodyPrefix(HostileServer::kSentBeforeClose); }},
        {"chunk size not hex", mode::kBadChunk, ReplyKind::Page, false, [] { return std::string("hello"); }},
        {"chunk size of 20 hex digits", mode::kHugeChunk, ReplyKind::Page, false,
         [] { return std::string("hello"); }},
        {"negative chunk size", mode::kNegativeChunk, ReplyKind::Page, false,
         [] { return std::string("hello"); }},
        {"1,700 headers", mode::kManyHeaders, ReplyKind::Page, true, [] { return std::string("many ok"); }},
        {"header block just over 5,000 bytes", mode::kLongHeaders, ReplyKind::Page, true,
         [] { return std::string("long ok"); }},
        {"redirect loop", mode::kLoop, ReplyKind::NoReply, false, [] { return std::string(); }},
        {"redirect to file:", mode::kToFile, ReplyKind::NoReply, false, [] { return std::string(); }},
        {"gzip body not inflated", mode::kGzip, ReplyKind::Page, true,
         [] { return HostileServer::gzipBody(); }},
    };
    return table;
}

class HostileNet : public ::testing::Test {
protected:
    HostileServer server;
    net::Session session;
};

TEST_F(HostileNet, EveryRowEndsAsItsKindWithTheDocumentedBody) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        for (const Timed& got :
             {page(server.url(std::string(row.path) + "?k=x")), file(server.url(row.path))}) {
            EXPECT_EQ(got.reply.kind, row.kind) << got.reply.error;
            EXPECT_EQ(got.reply.bodyComplete, row.complete);
            EXPECT_EQ(got.reply.body, row.expectedBody());
            EXPECT_LT(got.seconds, 30.0);
            if (got.reply.kind != ReplyKind::Page || !row.complete) {
                EXPECT_FALSE(got.reply.error.empty());
            }
        }
    }
}

TEST_F(HostileNet, StallsEndWithinTheLowSpeedLimit) {
    // One second below the speed limit ends a stalled transfer; allow for the
    // check's own granularity, and for a loaded machine above (the server
    // would stall for ever).
    for (const std::string_view path : {mode::kSilent, mode::kDribble}) {
        SCOPED_TRACE(path);
        const Timed got = page(server.url(path));
        EXPECT_GE(got.seconds, 0.9);
        EXPECT_LT(got.seconds, 10.0);
    }
}

// 200 bytes a second passes the low-speed limit for ever; only the request's
// own deadline ends it.
TEST_F(HostileNet, ADripAboveTheSpeedLimitEndsAtTheDeadline) {
    net::Transport transport = quickTransport();
    transport.limits.deadline = std::chrono::milliseconds(1500);
    for (const Timed& got :
         {page(server.url(mode::kDrip), transport), file(server.url(mode::kDrip), transport)}) {
        EXPECT_EQ(got.reply.kind, ReplyKind::TimedOut);
        EXPECT_EQ(got.reply.error, "timed out");
        EXPECT_EQ(got.reply.status, 200);
        EXPECT_FALSE(got.reply.bodyComplete);
        EXPECT_GT(got.reply.body.size(), 100u);  // what dripped in meanwhile is kept
        EXPECT_GE(got.seconds, 1.4);
        EXPECT_LT(got.seconds, 15.0);
    }
}

TEST_F(HostileNet, RefusedAddressesAreInvalidAndNothingIsSent) {
    const std::string port = std::to_string(server.port());
    const std::string addresses[] = {
        "http://127.0.0.1:" + port + "\x1b[2J/",                          // odd bytes after the host
        "http://127.0.0.1\r\nX: 1/",                                      // a line break in the host
        "http://127.0.0.1:" + port + "/s?k=" + std::string(70'000, 'k'),  // a keyword too long to send
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address.substr(0, 30));
        for (const Timed& got : {page(address), file(address)}) {
            EXPECT_EQ(got.reply.kind, ReplyKind::InvalidAddress);
            EXPECT_TRUE(got.reply.error.starts_with("invalid address")) << got.reply.error;
            EXPECT_LE(got.reply.error.size(), 110u);
            EXPECT_EQ(got.reply.error.find('\x1b'), std::string::npos);
            EXPECT_LT(got.seconds, 5.0);
        }
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(HostileNet, AnEndlessBodyKeepsMemoryBounded) {
    const long before = peakRssKiB();
    for (int i = 0; i < 3; ++i) {
        const Timed got = page(server.url(mode::kEndless));
        ASSERT_EQ(got.reply.body.size(), kBodyCap);
    }
    // A few copies of the capped body at most, never the endless stream.
    EXPECT_LT(peakRssKiB() - before, 48 * 1024);
}

TEST_F(HostileNet, ARedirectLoopStopsAtTheRedirectLimit) {
    const Timed followed = page(server.url(mode::kLoop));
    EXPECT_TRUE(followed.reply.body.empty());
    EXPECT_EQ(followed.reply.error, "too many redirects");
    // The first request and ten redirects, no more.
    EXPECT_EQ(server.requestCount(), 11);

    const Routine kept = routine(server.url(mode::kLoop), true);
    EXPECT_EQ(kept.body, "loop");
    EXPECT_EQ(kept.options.returnedHeaders, mode::kLoop);
}

TEST_F(HostileNet, ARedirectToAFileIsReportedNeverFollowed) {
    const Timed followed = page(server.url(mode::kToFile));
    EXPECT_TRUE(followed.reply.body.empty());
    EXPECT_EQ(server.requestCount(), 1);

    const Routine kept = routine(server.url(mode::kToFile), true);
    EXPECT_EQ(kept.body, "moved");
    EXPECT_EQ(kept.options.returnedHeaders, "file:///etc/passwd");
    EXPECT_TRUE(net::fetchUrlBytes(session, server.url(mode::kToFile)).empty());
}

TEST_F(HostileNet, HeaderBlocksPastTheRoutinesBufferAreCutAndScannedAsCut) {
    const Routine got = routine(server.url(mode::kLongHeaders));
    const std::string block = HostileServer::longHeaderBlock();
    ASSERT_GT(block.size(), 5000u);
    // Cut at 4999 bytes, inside the cookie line; the redirect target after
    // the cut is never seen, so the raw block stands in for it.
    EXPECT_EQ(got.options.rawHeaders, block.substr(0, 4999));
    EXPECT_EQ(got.options.returnedHeaders, got.options.rawHeaders);
    EXPECT_EQ(got.options.returnedCookies, "");

    const Routine many = routine(server.url(mode::kManyHeaders));
    EXPECT_EQ(many.options.rawHeaders.size(), 4999u);
    EXPECT_EQ(many.options.rawHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);

    // The request API keeps and scans the whole block.
    const Timed whole = page(server.url(mode::kLongHeaders));
    EXPECT_EQ(whole.reply.rawHeaders + "\r\n", block);
    EXPECT_EQ(whole.reply.location, "http://127.0.0.1:1/beyond-the-cut");
}

TEST_F(HostileNet, NoContentEncodingIsAskedForOrUndone) {
    EXPECT_EQ(routine(server.url(mode::kGzip)).body, HostileServer::gzipBody());
    EXPECT_EQ(net::fetchUrlBytes(session, server.url(mode::kGzip)), HostileServer::gzipBody());
    for (const std::string& head : server.requests()) {
        EXPECT_EQ(head.find("Accept-Encoding"), std::string::npos) << head;
        EXPECT_EQ(head.find("accept-encoding"), std::string::npos) << head;
    }
}

TEST_F(HostileNet, PagesWithNulBytesAndUtf8ComeBackByteForByte) {
    const std::string withNul("<html>\0a\0\0b</html>", 18);
    const std::string utf8 = "<html>\xE6\x9B\xB4\xE6\x96\xB0\xE6\x97\xB6\xE9\x97\xB4</html>";  // 更新时间
    server.serve("/nul", withNul);
    server.serve("/utf8", utf8);
    EXPECT_EQ(routine(server.url("/nul")).body, withNul);
    EXPECT_EQ(net::fetchUrlBytes(session, server.url("/nul")), withNul);
    EXPECT_EQ(routine(server.url("/utf8")).body, utf8);
    EXPECT_EQ(text::bytesToText(withNul), "<html>");
}

// The start-up files as the rules read them: settings used unchanged (the
// built-in address only for an empty text), a version only at exactly 8 bytes
// of text, which ends at the first NUL. The plain fetch keeps a small file's
// cap of 8 KiB.
TEST_F(HostileNet, StartUpFilesOfHostileSizesAndBytes) {
    std::string megabyte = "http://127.0.0.1:1/search.asp?keyword=";
    megabyte.resize(1'000'000, 'x');
    server.serve("/settings-empty", "");
    server.serve("/settings-1mb", megabyte);
    server.serve("/settings-crlf", "http://h/search.asp?keyword=\r\n");
    server.serve("/settings-nul", std::string("\0http://h/", 10));
    const std::string fallback = "http://site.example/search.asp?keyword=";
    EXPECT_EQ(settings::searchBaseFromSettings(net::fetchUrlBytes(session, server.url("/settings-empty")),
                                               fallback),
              fallback);
    // The settings file is a small file: cut at its 8 KiB cap.
    const Reply capped = session.fetchFile(server.url("/settings-1mb"));
    EXPECT_FALSE(capped.bodyComplete);
    EXPECT_EQ(settings::searchBaseFromSettings(capped.body, fallback), megabyte.substr(0, 8 * 1024));
    EXPECT_EQ(
        settings::searchBaseFromSettings(net::fetchUrlBytes(session, server.url("/settings-crlf")), fallback),
        "http://h/search.asp?keyword=\r\n");
    EXPECT_EQ(
        settings::searchBaseFromSettings(net::fetchUrlBytes(session, server.url("/settings-nul")), fallback),
        fallback);

    struct Version {
        const char* name;
        std::string bytes;
        bool prompts;
    } versions[] = {
        {"7 bytes", "2016061", false},
        {"9 bytes", "201606100", false},
        {"NUL inside the date",
         std::string("2016\0"
                     "611",
                     8),
         false},
        {"NUL right after another date", std::string("20170101\0", 9), true},
        {"the build date and a NUL", std::string("20160610\0x", 10), false},
    };
    for (const Version& v : versions) {
        SCOPED_TRACE(v.name);
        server.serve("/version", v.bytes);
        EXPECT_EQ(settings::isOtherVersion(net::fetchUrlBytes(session, server.url("/version")),
                                           settings::kBuildDate),
                  v.prompts);
    }
}

}  // namespace
}  // namespace lumvar
