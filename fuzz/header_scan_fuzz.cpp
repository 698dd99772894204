// The header scan that ends every request, on any reply header block: the
// redirect target and the returned cookies against the scan written out step
// by step, with and without a caller's cookie text to merge into.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/models.h"
#include "core/net/cookies.h"
#include "core/net/http_request.h"

using namespace lumvar;
using namespace lumvar::net;
using namespace lumvar::fuzz;

namespace {

std::string modelLineValue(std::string_view line) {
    const int colon = modelFind(line, ":", 1, false);
    if (colon == -1) return {};
    return modelTrim(line.substr(static_cast<std::size_t>(colon)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool withCookieText = in.ConsumeBool();
    const std::string cookieText = in.ConsumeRandomLengthString(64);
    const std::string returnedBefore = in.ConsumeRandomLengthString(16);
    const std::string raw = in.ConsumeRemainingBytesAsString();

    HttpRequestOptions options;
    options.rawHeaders = raw;
    options.returnedHeaders = returnedBefore;
    options.returnedCookies = "stale";
    scanReplyHeaders(options);

    std::string location = returnedBefore;
    std::string cookies;
    for (const std::string& line : modelSplit(raw, "\r\n", std::nullopt)) {
        if (modelFind(line, "Location:", 1, false) != -1) location = modelLineValue(line);
        if (modelFind(line, "Set-Cookie", 1, false) != -1) {
            cookies += modelTrim(modelExtractFirst(line, "Set-Cookie:", ";", 1, false));
            cookies += "; ";
        }
    }
    if (cookies.size() >= 2) cookies.resize(cookies.size() - 2);
    LUMVAR_FUZZ_CHECK(options.returnedHeaders == location);
    LUMVAR_FUZZ_CHECK(options.returnedCookies == cookies);
    LUMVAR_FUZZ_CHECK(options.rawHeaders == raw);

    // What the request routine does next with them.
    if (withCookieText) {
        std::string merged = cookieText;
        std::string returned = options.returnedCookies;
        (void)mergeCookies(merged, returned);
        LUMVAR_FUZZ_CHECK(returned == modelRemoveSpaces(options.returnedCookies));
    }
    LUMVAR_FUZZ_CHECK(headerLineValue(raw) == modelLineValue(raw));
    return 0;
}
