/*
 * Carries out one HTTP exchange and gathers what the reply says about cookies and redirects.
 * sendHttpRequest opens a session, a connection and a request in turn, giving up at the first that
 * fails, then completes the header block, sends it and reads the body and the raw headers.
 * scanReplyHeaders works on the copied header text after all three have been closed. The options
 * object carries input and output alike, so its fields change during the call.
 */
#include "net/http_request.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "net/cookies.h"
#include "net/inet_session.h"
#include "net/url_parts.h"
#include "net/wire_text.h"
#include "text/extract.h"

namespace lumvar {
namespace {

constexpr std::string_view kDefaultAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; VX7KP; .NET CLR 2.0.50727; "
    ".NET CLR 3.0.04506.648; .NET CLR 3.5.21022)";
constexpr std::string_view kHttpVersion = "HTTP/1.1";
constexpr std::size_t kReadSize = 1024;
constexpr int kRawHeaderBufferSize = 5000;

// Picks the agent the session is opened with: the one named in the extra headers, otherwise the
// default. The headers themselves are left as they are.
std::string userAgentOf(std::string_view extraHeaders) {
    if (findText(extraHeaders, "User-Agent:", 1, true) == -1) return std::string(kDefaultAgent);
    std::string agent(trimText(extractBetween(extraHeaders, "User-Agent:", "\r\n")));
    if (agent.empty()) agent = headerLineValue(extraHeaders);
    // The fallback takes everything after the block's first ":", which can run
    // over several lines; a line break in the agent would split the request.
    agent.resize(std::min(agent.size(), agent.find_first_of("\r\n")));
    return agent;
}

std::uint32_t requestFlags(std::string_view address, const HttpRequestOptions& options) {
    std::uint32_t flags = net::INTERNET_FLAG_RELOAD | net::INTERNET_FLAG_NEED_FILE;
    // Tests whether a cookie text was given, not whether it holds anything: an empty one also
    // turns the shared cookie store off.
    if (options.cookieText) flags |= net::INTERNET_FLAG_NO_COOKIES;
    if (options.noRedirect) flags |= net::INTERNET_FLAG_NO_AUTO_REDIRECT;
    if (lowerText(leftText(address, 5)) == "https") {
        flags |= net::INTERNET_FLAG_SECURE;
    } else {
        flags |= net::INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
    }
    return flags;
}

// Adds only the default lines the caller did not supply. Referer comes first and handles the empty
// block; after it the block is never empty, so the later lines can all begin with CR LF.
void completeHeaderBlock(std::string& block, std::string_view address,
                         const std::optional<std::string>& cookieText) {
    if (findText(block, "Referer:") == -1) {
        block += block.empty() ? "Referer: " : "\r\nReferer: ";
        // The address goes into a header line: a line break in it must not
        // start a header of its own.
        block += net::escapeUnsafeBytes(address);
    }
    if (findText(block, "Accept:") == -1) block += "\r\nAccept: */*";
    if (findText(block, "Accept-Language:") == -1) block += "\r\nAccept-Language: zh-cn";
    if (findText(block, "Content-Type:") == -1) {
        block += "\r\nContent-Type: application/x-www-form-urlencoded";
    }
    if (cookieText && !cookieText->empty()) {
        block += "\r\nCookie: ";
        block += *cookieText;
    }
}

// Reads until a call yields no bytes, which happens both at the end of a whole body and where a
// broken one stops. A body of 2500 bytes arrives as 1024, 1024 and 452, then 0.
Bytes readWholeBody(net::HttpRequest& request) {
    Bytes body;
    std::size_t count = 0;
    while (true) {
        std::array<char, kReadSize> buffer{};
        if (!request.read(buffer.data(), buffer.size(), count)) count = 0;
        if (count == 0) break;
        body.append(buffer.data(), count);
    }
    return body;
}

}  // namespace

void scanReplyHeaders(HttpRequestOptions& options) {
    options.returnedCookies.clear();
    for (const std::string& line : splitText(options.rawHeaders, "\r\n")) {
        if (findText(line, "Location:") != -1) options.returnedHeaders = headerLineValue(line);
        if (findText(line, "Set-Cookie") != -1) {
            options.returnedCookies += trimText(extractBetween(line, "Set-Cookie:", ";"));
            options.returnedCookies += "; ";
        }
    }
    // Removes the separator left after the last cookie: "a=1; b=2; " becomes "a=1; b=2".
    options.returnedCookies = std::string(
        leftText(options.returnedCookies, textLength(options.returnedCookies) - 2));
}

Bytes sendHttpRequest(std::string_view address, HttpRequestOptions& options) {
    const std::string_view verb = options.method == 1 ? "POST" : "GET";
    const std::string agent = userAgentOf(options.extraHeaders);

    auto session = options.proxy
                       ? net::InternetSession::open(agent, net::INTERNET_OPEN_TYPE_PROXY,
                                                    concatText("http=", *options.proxy), "")
                       : net::InternetSession::open(agent, net::INTERNET_OPEN_TYPE_DIRECT);
    if (!session) return {};
    auto connection = session->connect(hostOfUrl(address), portOfUrl(address));
    if (!connection) return {};
    auto request = connection->openRequest(verb, pathOfUrl(address), kHttpVersion,
                                           requestFlags(address, options));
    if (!request) return {};

    // Done only once the request is open, because it writes into the caller's options, and the
    // early returns above must leave those untouched.
    completeHeaderBlock(options.extraHeaders, address, options.cookieText);
    if (options.method != 0) {
        if (options.postBytes.empty()) options.postBytes = textToBytes(options.postText);
        request->send(options.extraHeaders, options.postBytes);
    } else {
        request->send(options.extraHeaders);
    }

    // The result of send is not looked at: after a failure this yields whatever bytes arrived, and
    // queryRawHeaders below reports whether there was a reply.
    Bytes body = readWholeBody(*request);

    // The string must have its full length beforehand, since queryRawHeaders writes straight into
    // its storage. One of the 5000 bytes goes to the closing NUL, so longer headers are cut.
    options.rawHeaders = blankText(kRawHeaderBufferSize);
    if (request->queryRawHeaders(options.rawHeaders.data(), options.rawHeaders.size())) {
        options.rawHeaders = std::string(bytesToText(options.rawHeaders));
    } else {
        options.rawHeaders.clear();  // no reply: nothing to scan
    }

    // Closed in the reverse of the order they were opened, each before the object it was made
    // from.
    request.reset();
    connection.reset();
    session.reset();

    // The scan has to come first: it renews `returnedCookies`, which the merge takes, and may set
    // `returnedHeaders`, which the fallback tests.
    scanReplyHeaders(options);
    if (options.cookieText) mergeCookies(*options.cookieText, options.returnedCookies);
    if (options.returnedHeaders.empty()) options.returnedHeaders = options.rawHeaders;
    return body;
}

// The options live only for this call, so the reply's headers and cookie text are dropped. With no
// cookie text given, the process-wide cookie store stays in use.
Bytes sendHttpRequest(std::string_view address, int method) {
    HttpRequestOptions options;
    options.method = method;
    return sendHttpRequest(address, options);
}

std::string headerLineValue(std::string_view line) {
    // Relies on findText counting from 1: in "Location: /a" the colon is then position 9, and
    // substr(9) starts just behind it. Counted from 0, the colon would stay in the value.
    const int colon = findText(line, ":");
    if (colon == -1) return {};
    return std::string(trimText(line.substr(static_cast<std::size_t>(colon))));
}

}  // namespace lumvar
