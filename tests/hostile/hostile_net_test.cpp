// The web access layer against servers that misbehave: every row ends, within
// the transfer limits, with the documented empty or partial body, for the
// request routine and the plain fetch alike.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "app/startup_rules.h"
#include "net/http_request.h"
#include "net/inet_session.h"
#include "net/plain_fetch.h"
#include "tests/hostile/hostile_server.h"

namespace lumvar {
namespace {

using testing::HostileServer;
namespace mode = testing::mode;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBodyCap = std::size_t{1} << 20;

// Peak resident memory of the process so far, in KiB.
long peakRssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

class HostileNet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        saved = net::transferLimits();
        net::TransferLimits limits = saved;
        // Stalls end after a second below 100 bytes per second; bodies stop at
        // 1 MiB. The defaults (30 s, 64 MiB) behave the same, only slower.
        limits.connectTimeout = std::chrono::milliseconds(2000);
        limits.lowSpeedBytesPerSecond = 100;
        limits.lowSpeedTime = std::chrono::seconds(1);
        limits.maxBodyBytes = kBodyCap;
        limits.maxRedirects = 10;
        net::setTransferLimits(limits);
    }
    static void TearDownTestSuite() { net::setTransferLimits(saved); }

    static inline net::TransferLimits saved;
    HostileServer server;
};

struct Outcome {
    Bytes body;
    HttpRequestOptions options;
    double seconds = 0;
};

Outcome request(const std::string& address, bool noRedirect = false) {
    Outcome outcome;
    outcome.options.noRedirect = noRedirect;
    const auto start = Clock::now();
    outcome.body = sendHttpRequest(address, outcome.options);
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return outcome;
}

Outcome fetch(const std::string& address) {
    Outcome outcome;
    const auto start = Clock::now();
    outcome.body = fetchUrlBytes(address);
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return outcome;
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
    std::function<std::string()> expectedBody;
};

// What both routines give back, row by row.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"silent after accept", mode::kSilent, [] { return std::string(); }},
        {"one byte every 2 s", mode::kDribble, [] { return std::string(); }},
        {"a body that never ends stops at the cap", mode::kEndless,
         [] { return repeatedPrefix(64 * 1024, kBodyCap); }},
        {"Content-Length larger than sent, then close", mode::kShort,
         [] { return HostileServer::bodyPrefix(HostileServer::kSentBeforeClose); }},
        {"reset mid-body", mode::kReset,
         [] { return HostileServer::bodyPrefix(HostileServer::kSentBeforeClose); }},
        {"chunk size not hex", mode::kBadChunk, [] { return std::string("hello"); }},
        {"chunk size of 20 hex digits", mode::kHugeChunk, [] { return std::string("hello"); }},
        {"negative chunk size", mode::kNegativeChunk, [] { return std::string("hello"); }},
        {"1,700 headers", mode::kManyHeaders, [] { return std::string("many ok"); }},
        {"header block just over 5,000 bytes", mode::kLongHeaders, [] { return std::string("long ok"); }},
        {"redirect loop", mode::kLoop, [] { return std::string(); }},
        {"redirect to file:", mode::kToFile, [] { return std::string(); }},
        {"gzip body not inflated", mode::kGzip, [] { return HostileServer::gzipBody(); }},
    };
    return table;
}

TEST_F(HostileNet, RequestRoutineEndsEveryRowWithTheDocumentedBody) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        const Outcome got = request(server.url(std::string(row.path) + "?k=x"));
        EXPECT_EQ(got.body, row.expectedBody());
        EXPECT_LT(got.seconds, 5.0);
        EXPECT_LE(got.options.rawHeaders.size(), 4999u);
    }
}

TEST_F(HostileNet, PlainFetchEndsEveryRowWithTheDocumentedBody) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        const Outcome got = fetch(server.url(std::string(row.path)));
        EXPECT_EQ(got.body, row.expectedBody());
        EXPECT_LT(got.seconds, 5.0);
    }
}

TEST_F(HostileNet, StallsEndWithinTheLowSpeedLimit) {
    // One second below the speed limit ends a stalled transfer; allow for the
    // check's own granularity.
    for (const std::string_view path : {mode::kSilent, mode::kDribble}) {
        SCOPED_TRACE(path);
        const Outcome got = request(server.url(path));
        EXPECT_GE(got.seconds, 0.9);
        EXPECT_LT(got.seconds, 3.0);
    }
}

TEST_F(HostileNet, AnEndlessBodyKeepsMemoryBounded) {
    const long before = peakRssKiB();
    for (int i = 0; i < 3; ++i) {
        const Outcome got = request(server.url(mode::kEndless));
        ASSERT_EQ(got.body.size(), kBodyCap);
    }
    // A few copies of the capped body at most, never the endless stream.
    EXPECT_LT(peakRssKiB() - before, 48 * 1024);
}

TEST_F(HostileNet, ARedirectLoopStopsAtTheRedirectLimit) {
    const Outcome followed = request(server.url(mode::kLoop));
    EXPECT_TRUE(followed.body.empty());
    // The first request and ten redirects, no more.
    EXPECT_EQ(server.requestCount(), 11);

    const Outcome kept = request(server.url(mode::kLoop), true);
    EXPECT_EQ(kept.body, "loop");
    EXPECT_EQ(kept.options.returnedHeaders, mode::kLoop);
}

TEST_F(HostileNet, ARedirectToAFileIsReportedNeverFollowed) {
    const Outcome followed = request(server.url(mode::kToFile));
    EXPECT_TRUE(followed.body.empty());
    EXPECT_EQ(server.requestCount(), 1);

    const Outcome kept = request(server.url(mode::kToFile), true);
    EXPECT_EQ(kept.body, "moved");
    EXPECT_EQ(kept.options.returnedHeaders, "file:///etc/passwd");
    EXPECT_TRUE(fetch(server.url(mode::kToFile)).body.empty());
}

TEST_F(HostileNet, HeaderBlocksPastTheBufferAreCutAndScannedAsCut) {
    const Outcome got = request(server.url(mode::kLongHeaders));
    const std::string block = HostileServer::longHeaderBlock();
    ASSERT_GT(block.size(), 5000u);
    // Cut at 4999 bytes, inside the cookie line; the redirect target after
    // the cut is never seen, so the raw block stands in for it.
    EXPECT_EQ(got.options.rawHeaders, block.substr(0, 4999));
    EXPECT_EQ(got.options.returnedHeaders, got.options.rawHeaders);
    EXPECT_EQ(got.options.returnedCookies, "");

    const Outcome many = request(server.url(mode::kManyHeaders));
    EXPECT_EQ(many.options.rawHeaders.size(), 4999u);
    EXPECT_EQ(many.options.rawHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
}

TEST_F(HostileNet, NoContentEncodingIsAskedForOrUndone) {
    const Outcome got = request(server.url(mode::kGzip));
    EXPECT_EQ(got.body, HostileServer::gzipBody());
    EXPECT_EQ(fetch(server.url(mode::kGzip)).body, HostileServer::gzipBody());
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
    EXPECT_EQ(request(server.url("/nul")).body, withNul);
    EXPECT_EQ(fetch(server.url("/nul")).body, withNul);
    EXPECT_EQ(request(server.url("/utf8")).body, utf8);
    EXPECT_EQ(bytesToText(withNul), "<html>");
}

// The start-up files as the rules read them: settings used unchanged (the
// built-in address only for an empty text), a version only at exactly 8 bytes
// of text, which ends at the first NUL.
TEST_F(HostileNet, StartUpFilesOfHostileSizesAndBytes) {
    // 1 MB, under the 1 MiB body cap of these tests (64 MiB by default).
    std::string megabyte = "http://127.0.0.1:1/search.asp?keyword=";
    megabyte.resize(1'000'000, 'x');
    server.serve("/settings-empty", "");
    server.serve("/settings-1mb", megabyte);
    server.serve("/settings-crlf", "http://h/search.asp?keyword=\r\n");
    server.serve("/settings-nul", std::string("\0http://h/", 10));
    const std::string fallback = "http://site.example/search.asp?keyword=";
    EXPECT_EQ(searchBaseFromSettings(fetch(server.url("/settings-empty")).body, fallback), fallback);
    const std::string base = searchBaseFromSettings(fetch(server.url("/settings-1mb")).body, fallback);
    EXPECT_EQ(base.size(), megabyte.size());
    EXPECT_TRUE(base == megabyte);
    EXPECT_EQ(searchBaseFromSettings(fetch(server.url("/settings-crlf")).body, fallback),
              "http://h/search.asp?keyword=\r\n");
    EXPECT_EQ(searchBaseFromSettings(fetch(server.url("/settings-nul")).body, fallback), fallback);

    struct Version {
        const char* name;
        std::string bytes;
        bool prompts;
    } versions[] = {
        {"7 bytes", "2016061", false},
        {"9 bytes", "201606100", false},
        {"NUL inside the date", std::string("2016\0" "611", 8), false},
        {"NUL right after another date", std::string("20170101\0", 9), true},
        {"the build date and a NUL", std::string("20160610\0x", 10), false},
    };
    for (const Version& v : versions) {
        SCOPED_TRACE(v.name);
        server.serve("/version", v.bytes);
        EXPECT_EQ(isOtherVersion(fetch(server.url("/version")).body, kBuildDate), v.prompts);
    }
}

}  // namespace
}  // namespace lumvar
