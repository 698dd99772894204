// Address parts on any text: the host in both modes against the rule written
// out step by step (an IPv6 literal's port after its "]"), the port, the
// object, the one-pass splitter against all three, site-relative resolution,
// the request's address check and transfer URL, and wire escaping.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/models.h"
#include "core/net/request_rules.h"
#include "core/net/url_parts.h"
#include "core/net/wire_text.h"
#include "core/text/extract.h"

using namespace lumvar;
using namespace lumvar::net;
using namespace lumvar::fuzz;

namespace {

std::string modelHostByScheme(std::string_view address, bool rootDomain) {
    std::string text = modelLower(address);
    if (text.empty() || text.back() != '/') text += '/';
    std::string marker = "http://";
    if (text.compare(0, 8, "https://") == 0 && text.size() >= 8) {
        marker = "https://";
    } else if (modelFind(text, "http://", 1, false) == -1) {
        text = "http://" + text;
    }
    std::string host = modelExtractFirst(text, marker, "/", 1, false);
    if (rootDomain) {
        const std::vector<std::string> labels = modelSplit(host, ".", std::nullopt);
        if (labels.size() > 1) host = labels[labels.size() - 2] + "." + labels.back();
    }
    return host;
}

std::string modelHostByCount(std::string_view address, int n, bool rootDomain) {
    std::string text = modelReplace(modelReplace(modelLower(address), "http://", "", 1, {}, true), "https://",
                                    "", 1, {}, true);
    const int slash = modelFind(text, "/", 1, false);
    if (slash != -1) text.resize(static_cast<std::size_t>(slash - 1));
    const int length = static_cast<int>(text.size());
    int b = length;
    for (int i = 0; i < n && b != -1; ++i) b = modelFindReverse(text, ".", b, false);
    const int e = b == -1 ? -1 : modelFindReverse(text, ".", b, false);
    const auto lastBytes = [&](int count) {
        return text.substr(text.size() - static_cast<std::size_t>(std::min(count, length)));
    };
    if (rootDomain) return lastBytes(length - e);
    if (e != -1) {
        const int f = modelFindReverse(text, ".", e, false);
        if (f != -1) return lastBytes(length - f);
    }
    return text;
}

// 1-based position of the port's ":", or -1: for "[...]" the ":" right after
// the "]", else the first ":".
int modelPortColon(std::string_view host) {
    if (!host.empty() && host[0] == '[') {
        const int close = modelFind(host, "]", 1, false);
        if (close != -1) {
            return static_cast<std::size_t>(close) < host.size() &&
                           host[static_cast<std::size_t>(close)] == ':'
                       ? close + 1
                       : -1;
        }
    }
    return modelFind(host, ":", 1, false);
}

bool modelIsIpv6(std::string_view host) {
    return !host.empty() && host[0] == '[' && modelFind(host, "]", 1, false) != -1;
}

std::string cutAtColon(std::string host, bool keepPort) {
    if (keepPort) return host;
    const int colon = modelPortColon(host);
    if (colon != -1) host.resize(static_cast<std::size_t>(colon - 1));
    return host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int labelCount = in.ConsumeIntegralInRange<int>(-1, 6);
    const std::string base = in.ConsumeRandomLengthString(64);
    const std::string address = in.ConsumeRemainingBytesAsString();

    for (const bool rootDomain : {false, true}) {
        for (const bool keepPort : {false, true}) {
            HostOptions options;
            options.rootDomain = rootDomain;
            options.keepPort = keepPort;
            LUMVAR_FUZZ_CHECK(hostOfUrl(address, options) ==
                              cutAtColon(modelHostByScheme(address, rootDomain), keepPort));
            options.labelCount = labelCount;
            LUMVAR_FUZZ_CHECK(hostOfUrl(address, options) ==
                              cutAtColon(modelHostByCount(address, labelCount, rootDomain), keepPort));
        }
    }

    HostOptions withPort;
    withPort.keepPort = true;
    const std::string hostPort = hostOfUrl(address, withPort);
    const int colon = modelIsIpv6(hostPort) ? modelPortColon(hostPort)
                                            : modelFindReverse(hostPort, ":", std::nullopt, false);
    const bool https = modelLower(address.substr(0, 5)) == "https";
    const int port = colon == -1
                         ? (https ? 443 : 80)
                         : modelTextToInt(std::string_view(hostPort).substr(static_cast<std::size_t>(colon)));
    LUMVAR_FUZZ_CHECK(portOfUrl(address) == port);

    // The object always begins with "/" and is the address's own tail.
    const std::string path = pathOfUrl(address);
    LUMVAR_FUZZ_CHECK(!path.empty() && path[0] == '/');
    LUMVAR_FUZZ_CHECK(path == "/" || (address.size() >= path.size() &&
                                      address.compare(address.size() - path.size(), path.size(), path) == 0));

    const std::string resolved = resolveSiteRelative(address, base);
    if (address.empty() || address[0] != '/') LUMVAR_FUZZ_CHECK(resolved == address);
    LUMVAR_FUZZ_CHECK(resolved.size() >= address.size() &&
                      resolved.compare(resolved.size() - address.size(), address.size(), address) == 0);

    // The splitter gives exactly the three functions' results.
    const AddressParts parts = splitAddress(address);
    LUMVAR_FUZZ_CHECK(parts.host == hostOfUrl(address));
    LUMVAR_FUZZ_CHECK(parts.hostAndPort == hostPort);
    LUMVAR_FUZZ_CHECK(parts.port == port);
    LUMVAR_FUZZ_CHECK(parts.object == path);
    LUMVAR_FUZZ_CHECK(parts.secure == https);

    // An address the check lets through names a plain host or an IPv6
    // literal, and its URL holds no byte that could split a request.
    if (!net::addressProblem(parts)) {
        LUMVAR_FUZZ_CHECK(!parts.host.empty() && parts.host.size() <= 255);
        LUMVAR_FUZZ_CHECK(parts.port >= 0 && parts.port <= 65535);
        const std::string url = net::transferUrl(parts);
        for (const char c : url) {
            const auto b = static_cast<unsigned char>(c);
            LUMVAR_FUZZ_CHECK(b > 0x20 && b != 0x7F);
        }
        LUMVAR_FUZZ_CHECK(url.find("/", url.find("://") + 3) != std::string::npos);
    }

    // The wire form: every byte below 0x21 and 0x7F as "%" and two upper-case
    // hex digits, every other byte as it is.
    std::string wire;
    for (const char c : address) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            wire += {'%', kHex[b >> 4], kHex[b & 15]};
        } else {
            wire.push_back(c);
        }
    }
    LUMVAR_FUZZ_CHECK(net::escapeUnsafeBytes(address) == wire);
    return 0;
}
