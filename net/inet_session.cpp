/*
 * Gives a session, connection and request interface to what is really a single transfer. The
 * session keeps the agent and proxies, the connection the host, port and login, and the request
 * the verb, object and flags; apart from a host name lookup in connect, nothing goes out until
 * sendWith joins them into a TransferRequest. The transfer then runs to its end, and read and
 * queryRawHeaders only hand out the stored result. Invalid arguments give a null pointer at the
 * step that receives them. The transfer limits are shared by the whole process, behind a mutex.
 */
#include "net/inet_session.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "net/curl_transfer.h"
#include "net/wire_text.h"
#include "text/ascii.h"

namespace lumvar::net {
namespace {

// Guards `g_limits`. Both accessors copy the whole struct under the lock, so a reader never sees
// half of an update.
std::mutex g_limitsMutex;
TransferLimits g_limits;

// Without a line break find_first_of gives npos, and substr then keeps the whole text.
std::string_view cutAtLineBreak(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// The host is pasted into the URL, so bytes with a meaning there, such as ":", "/" and "@", are
// refused. That also rules out IPv6 literals.
bool isHostByte(char c) {
    return ascii::isAlnum(c) || c == '-' || c == '.' || c == '_';
}

// The characters HTTP permits in a token, which a verb has to be; a space or line break would
// break up the request line.
bool isTokenByte(char c) {
    return ascii::isAlnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A proxy given as "host:port" or "http://host:port"; any other scheme is not
// an http proxy.
std::optional<std::string> proxyAddress(std::string_view value) {
    const std::size_t scheme = value.find("://");
    if (scheme == std::string_view::npos) return std::string("http://").append(value);
    std::string lowered(value.substr(0, scheme));
    for (char& c : lowered) c = ascii::toLower(c);
    if (lowered != "http") return std::nullopt;
    return std::string(value);
}

// Lines end at LF (a CR before it belongs to the ending). A CR left inside a
// line is where the line ends: a stray CR, for instance in a cookie value a
// server once set, must not start a header of its own.
std::vector<std::string> headerLines(std::string_view block) {
    std::vector<std::string> lines;
    while (!block.empty()) {
        const std::size_t end = block.find('\n');
        std::string_view line = block.substr(0, end);
        // Whatever stands between a stray CR and the next LF is dropped: "A: 1\rX: 2\nB: 3" gives
        // "A: 1" and "B: 3".
        line = line.substr(0, line.find('\r'));
        // Empty lines are left out, since a blank line would end the header section early. A
        // trailing CR LF in the block therefore does no harm.
        if (!line.empty()) lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        block.remove_prefix(end + 1);
    }
    return lines;
}

std::string wireSafeObject(std::string_view object) {
    std::string safe = escapeUnsafeBytes(object);
    // The object follows the host directly in the URL, so it needs the leading slash: "a?b=1"
    // becomes "/a?b=1". The test for empty must come first because front() needs a character.
    if (safe.empty() || safe.front() != '/') safe.insert(0, "/");
    return safe;
}

}  // namespace

void setTransferLimits(const TransferLimits& limits) {
    const std::lock_guard lock(g_limitsMutex);
    g_limits = limits;
}

TransferLimits transferLimits() {
    const std::lock_guard lock(g_limitsMutex);
    return g_limits;
}

// --- session ---------------------------------------------------------------

std::unique_ptr<InternetSession> InternetSession::open(std::string_view agent, int accessType,
                                                        std::optional<std::string_view> proxy,
                                                        std::optional<std::string_view> /*bypass*/) {
    std::unique_ptr<InternetSession> session(new InternetSession);
    session->m_agent = std::string(cutAtLineBreak(agent));
    session->m_accessType = accessType;
    switch (accessType) {
        // Both proxies stay nullopt, which the transfer takes as a direct connection.
        case INTERNET_OPEN_TYPE_DIRECT:
            break;
        case INTERNET_OPEN_TYPE_PRECONFIG:
            // An empty string is not the same as nullopt here: it tells the transfer to use the
            // system's proxy configuration.
            session->m_httpProxy = std::string();
            session->m_httpsProxy = std::string();
            break;
        case INTERNET_OPEN_TYPE_PROXY: {
            std::string_view list = proxy.value_or("");
            // Walks a list separated by spaces or semicolons. In "http=a:80;https=b:81" each entry
            // sets the proxy of its scheme; a bare "a:80" sets both, and a later entry replaces an
            // earlier one. With only an "http=" entry, https traffic goes direct.
            while (!list.empty()) {
                const std::size_t end = list.find_first_of(" ;");
                const std::string_view entry = list.substr(0, end);
                // The last entry needs its own case: npos + 1 wraps to 0, so nothing would be
                // removed and the loop would never end.
                list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
                const std::size_t equals = entry.find('=');
                const std::string_view scheme =
                    equals == std::string_view::npos ? std::string_view() : entry.substr(0, equals);
                const std::string_view value =
                    equals == std::string_view::npos ? entry : entry.substr(equals + 1);
                // Two separators in a row, as in "a:80; b:81", produce an empty entry, which is
                // skipped.
                if (value.empty()) continue;
                const bool forHttp = scheme.empty() || scheme == "http";
                const bool forHttps = scheme.empty() || scheme == "https";
                if (!forHttp && !forHttps) continue;
                std::optional<std::string> address = proxyAddress(value);
                // An unusable proxy fails the whole session; skipping it would send the traffic
                // directly without the caller knowing.
                if (!address) return nullptr;
                if (forHttp) session->m_httpProxy = *address;
                if (forHttps) session->m_httpsProxy = *address;
            }
            break;
        }
        default:
            return nullptr;
    }
    return session;
}

InternetSession::~InternetSession() = default;

std::optional<std::string> InternetSession::proxyFor(std::string_view scheme) const {
    return scheme == "https" ? m_httpsProxy : m_httpProxy;
}

std::unique_ptr<InternetConnection> InternetSession::connect(std::string_view host, int port,
                                                             std::string_view userName,
                                                             std::string_view password) const {
    // Port 0 is accepted and means the default port of the scheme, which sendWith fills in.
    if (host.empty() || host.size() > 255 || port < 0 || port > 65535) return nullptr;
    for (char c : host) {
        if (!isHostByte(c)) return nullptr;
    }
    std::string name(host);
    // A direct session looks the name up now, so that an unknown host fails
    // here rather than after the request has been built. Behind a proxy the
    // proxy resolves it.
    if (m_accessType == INTERNET_OPEN_TYPE_DIRECT && !detail::hostResolves(name)) return nullptr;
    return std::unique_ptr<InternetConnection>(new InternetConnection(
        *this, std::move(name), port, std::string(userName), std::string(password)));
}

// --- connection ------------------------------------------------------------

InternetConnection::InternetConnection(const InternetSession& session, std::string host, int port,
                                       std::string userName, std::string password)
    : m_session(session),
      m_host(std::move(host)),
      m_port(port),
      m_userName(std::move(userName)),
      m_password(std::move(password)) {}

InternetConnection::~InternetConnection() = default;

std::unique_ptr<HttpRequest> InternetConnection::openRequest(std::string_view verb,
                                                             std::string_view object,
                                                             std::string_view version,
                                                             std::uint32_t flags) const {
    // The limit of 65536 bytes applies to the object as given, before wireSafeObject escapes it
    // and possibly makes it longer.
    if (verb.empty() || object.empty() || object.size() > 64 * 1024) return nullptr;
    for (char c : verb) {
        if (!isTokenByte(c)) return nullptr;
    }
    return std::unique_ptr<HttpRequest>(new HttpRequest(
        *this, std::string(verb), wireSafeObject(object), version == "HTTP/1.0", flags));
}

// --- request ---------------------------------------------------------------

HttpRequest::HttpRequest(const InternetConnection& connection, std::string verb,
                         std::string object, bool http10, std::uint32_t flags)
    : m_connection(connection),
      m_verb(std::move(verb)),
      m_object(std::move(object)),
      m_http10(http10),
      m_flags(flags) {}

HttpRequest::~HttpRequest() = default;

// Passes nullopt, meaning no body at all. The overload below always has a body, even if it is
// empty, as for a POST without text.
bool HttpRequest::send(std::string_view headers) { return sendWith(headers, std::nullopt); }

bool HttpRequest::send(std::string_view headers, std::string_view body) {
    return sendWith(headers, body);
}

bool HttpRequest::sendWith(std::string_view headers, std::optional<std::string_view> body) {
    // A request can be sent once. The mark is set before the transfer, so a failed send cannot be
    // repeated either; a new request has to be opened.
    if (m_sent) return false;
    m_sent = true;

    const bool secure = (m_flags & INTERNET_FLAG_SECURE) != 0;
    const std::string_view scheme = secure ? "https" : "http";
    const int defaultPort = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    const int port = m_connection.port() == 0 ? defaultPort : m_connection.port();

    detail::TransferRequest request;
    request.url = std::string(scheme).append("://").append(m_connection.host());
    if (port != defaultPort) request.url.append(":").append(std::to_string(port));
    request.url.append(m_object);
    request.verb = m_verb;
    request.http10 = m_http10;
    request.headerLines = headerLines(headers);
    // Only a view of the caller's bytes; that is enough because the transfer is finished before
    // this method returns.
    request.body = body;
    request.agent = m_connection.session().agent();
    request.proxy = m_connection.session().proxyFor(scheme);
    request.useCookieStore = (m_flags & INTERNET_FLAG_NO_COOKIES) == 0;
    request.followRedirects = (m_flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
    // A redirect may leave the request's own scheme only when a flag allows it.
    request.redirectProtocols = std::string(scheme);
    if (!secure && (m_flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS) != 0) {
        request.redirectProtocols += ",https";
    }
    if (secure && (m_flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP) != 0) {
        request.redirectProtocols += ",http";
    }
    request.userName = m_connection.userName();
    request.password = m_connection.password();

    detail::TransferOutcome outcome = detail::runTransfer(request);
    // `replied` needs no more than a status line, whereas the return value asks for a final
    // reply's headers. So send can return false and queryRawHeaders still succeed.
    m_replied = outcome.replied;
    m_bodyComplete = outcome.bodyComplete;
    m_rawHeaders = std::move(outcome.rawHeaders);
    m_body = std::move(outcome.body);
    return outcome.finalHeaders;
}

bool HttpRequest::read(char* buffer, std::size_t size, std::size_t& count) {
    // The offset grows only by what was copied, so it never passes the body's size and the
    // subtraction cannot wrap.
    count = std::min(size, m_body.size() - m_readOffset);
    if (count > 0) {
        m_body.copy(buffer, count, m_readOffset);
        m_readOffset += count;
        return true;
    }
    // With nothing left to copy, the result tells the two endings apart: true after a complete
    // body, false after one that broke off.
    return m_bodyComplete;
}

bool HttpRequest::queryRawHeaders(char* buffer, std::size_t size) const {
    // A buffer of size 0 has no room even for the NUL, and `size - 1` would wrap.
    if (!m_replied || size == 0) return false;
    // Headers that do not fit are cut without notice: the method still returns true.
    const std::size_t length = m_rawHeaders.copy(buffer, size - 1);
    buffer[length] = '\0';
    return true;
}

}  // namespace lumvar::net
