#include "core/net/curl_transfer.h"

#include <curl/curl.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/net/request_rules.h"
#include "core/net/wire_text.h"
#include "core/text/excerpt.h"
#include "core/text/ascii.h"

namespace lumvar::net::detail {
namespace {

// libcurl's global set-up is not safe to run while another thread uses
// libcurl, so it runs once, before the first transfer of any thread.
bool curlReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

}  // namespace

// A session's cookie jar: a libcurl share of cookies. Requests on several
// threads read and write it at once, so libcurl takes these locks around
// every use.
class CookieJar {
public:
    CookieJar() : m_share(curlReady() ? curl_share_init() : nullptr) {
        if (m_share == nullptr) return;
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &CookieJar::lock);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &CookieJar::unlock);
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    ~CookieJar() {
        if (m_share != nullptr) curl_share_cleanup(m_share);
    }
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    CURLSH* handle() const { return m_share; }

private:
    // libcurl pairs each lock with an unlock in separate callbacks, so a scoped
    // guard cannot span them.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<CookieJar*>(self)->m_locks[index(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<CookieJar*>(self)->m_locks[index(data)].unlock();
    }
    static std::size_t index(curl_lock_data data) {
        const auto i = static_cast<std::size_t>(data);
        return i < CURL_LOCK_DATA_LAST ? i : 0;
    }

    CURLSH* m_share;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_locks;
};

void CookieJarDeleter::operator()(CookieJar* jar) const { delete jar; }

std::unique_ptr<CookieJar, CookieJarDeleter> makeCookieJar() {
    return std::unique_ptr<CookieJar, CookieJarDeleter>(new CookieJar);
}

namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

bool append(HeaderList& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return false;
    static_cast<void>(list.release());  // `grown` is the same list, now the owner
    list.reset(grown);
    return true;
}

int statusCodeOf(std::string_view statusLine) {
    const std::size_t space = statusLine.find(' ');
    if (space == std::string_view::npos) return 0;
    int code = 0;
    for (std::size_t i = space + 1; i < statusLine.size() && text::ascii::isDigit(statusLine[i]); ++i) {
        code = code * 10 + (statusLine[i] - '0');
        if (code > 999) return 0;
    }
    return code;
}

// What the callbacks gather. libcurl holds a pointer to it for the whole
// transfer, so it stays where it was made.
class Receiver {
public:
    explicit Receiver(std::size_t maxBody) : m_maxBody(maxBody) {}
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        return static_cast<Receiver*>(self)->takeBody(data, size * count);
    }
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        static_cast<Receiver*>(self)->takeHeaderLine(std::string_view(data, size * count));
        return size * count;
    }
    // Runs before each request of the exchange (redirects, authentication
    // rounds): only the last reply's headers and body are the result.
    static int beforeRequest(void* self, char*, char*, int, int) {
        auto* receiver = static_cast<Receiver*>(self);
        receiver->m_headersDone = false;
        receiver->m_body.clear();
        return CURL_PREREQFUNC_OK;
    }

    bool headersDone() const { return m_headersDone; }
    // A status line arrived: something was sent, even if a redirect then failed.
    bool replied() const { return m_replied; }
    std::string& rawHeaders() { return m_rawHeaders; }
    std::string& body() { return m_body; }

private:
    std::size_t takeBody(const char* data, std::size_t length) {
        const std::size_t room = m_maxBody - m_body.size();
        if (length > room) {
            // A declared length can lie and a chunked body has none, so the
            // cap is kept here; a short count makes libcurl end the transfer.
            m_body.append(data, room);
            return room;
        }
        m_body.append(data, length);
        return length;
    }

    void takeHeaderLine(std::string_view line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.starts_with("HTTP/")) {
            m_rawHeaders.clear();
            m_inHeaders = true;
            m_replied = true;
            m_headersDone = false;
            m_interim = statusCodeOf(line) / 100 == 1;
            m_declaredLength = 0;
        } else if (!m_inHeaders) {
            return;  // trailers of a chunked body
        } else if (line.empty()) {
            m_inHeaders = false;
            m_headersDone = !m_interim;
            // The body goes into one buffer of the declared size (a lying
            // length costs at most the cap, and untouched pages cost nothing),
            // so a large page is not copied as it grows.
            if (m_headersDone) reserveBody(std::min(m_declaredLength, m_maxBody));
            return;
        } else {
            noteContentLength(line);
        }
        m_rawHeaders.append(line);
        m_rawHeaders.append("\r\n");
    }

    // A large body's pages are asked for as huge pages where the system
    // grants them on request: a 10 MB page otherwise takes some 2,500 page
    // faults as it arrives, the receive's largest cost (docs/performance.md).
    // The whole buffer is named, from the start of its first page: a large
    // block is a mapping of its own, which the kernel places on a huge-page
    // boundary, so its first huge page starts just before the buffer.
    void reserveBody(std::size_t bytes) {
        m_body.reserve(bytes);
        constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
        constexpr std::uintptr_t kPage = 4096;
        if (m_body.capacity() < kHugePage) return;
        const auto begin = reinterpret_cast<std::uintptr_t>(m_body.data());
        const std::uintptr_t first = begin & ~(kPage - 1);
        const std::uintptr_t last = (begin + m_body.capacity() + kPage - 1) & ~(kPage - 1);
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }

    void noteContentLength(std::string_view line) {
        constexpr std::string_view kName = "content-length:";
        if (line.size() <= kName.size()) return;
        for (std::size_t i = 0; i < kName.size(); ++i) {
            if (text::ascii::toLower(line[i]) != kName[i]) return;
        }
        std::string_view value = line.substr(kName.size());
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        std::size_t length = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (error == std::errc()) m_declaredLength = length;
    }

    std::size_t m_maxBody;
    std::size_t m_declaredLength = 0;
    bool m_inHeaders = false;
    bool m_replied = false;
    bool m_interim = false;
    bool m_headersDone = false;
    std::string m_rawHeaders;
    std::string m_body;
};

// Errors that can only strike once a reply's headers are in: the body broke
// off or outgrew the cap. A timeout is told apart on its own.
bool isBodyError(CURLcode code) {
    switch (code) {
        case CURLE_PARTIAL_FILE:
        case CURLE_WRITE_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_BAD_CONTENT_ENCODING: return true;
        default: return false;
    }
}

// Short words for a failure; libcurl's own texts can quote the address.
std::string_view reasonOf(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: return "timed out";
        case CURLE_COULDNT_RESOLVE_HOST: return "host not found";
        case CURLE_COULDNT_RESOLVE_PROXY: return "proxy not found";
        case CURLE_COULDNT_CONNECT: return "connection refused";
        case CURLE_TOO_MANY_REDIRECTS: return "too many redirects";
        case CURLE_UNSUPPORTED_PROTOCOL: return "redirect to a refused scheme";
        case CURLE_URL_MALFORMAT: return "address not understood";
        case CURLE_GOT_NOTHING: return "connection closed without a reply";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION: return "secure connection failed";
        case CURLE_WEIRD_SERVER_REPLY: return "reply not understood";
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR: return "connection broke off";
        case CURLE_PARTIAL_FILE: return "body broke off";
        case CURLE_WRITE_ERROR: return "body over the size limit";
        case CURLE_PROXY: return "proxy refused the connection";
        default: return "no reply";
    }
}

Failure failureOf(CURLcode code, const Transport& transport) {
    switch (code) {
        case CURLE_OK:
        case CURLE_WRITE_ERROR:  // the cap: a page, cut
            return Failure::None;
        case CURLE_OPERATION_TIMEDOUT: return Failure::TimedOut;
        case CURLE_COULDNT_RESOLVE_HOST: return Failure::HostNotFound;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_PROXY: return Failure::Proxy;
        case CURLE_COULDNT_CONNECT:
            // With a proxy given outright the only connection made is the proxy's.
            return transport.proxy.mode == ProxySetting::Mode::Explicit ? Failure::Proxy : Failure::Refused;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED: return Failure::Tls;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_WEIRD_SERVER_REPLY: return Failure::BrokeOff;
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_UNSUPPORTED_PROTOCOL: return Failure::Redirects;
        default: return Failure::Other;
    }
}

// libcurl's message, or its text for the code when the transfer wrote none;
// a message never ends in a line break and is kept short.
std::string detailOf(CURLcode code, const char* buffer) {
    std::string detail = buffer[0] != '\0' ? buffer : curl_easy_strerror(code);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
    return text::quoteExcerpt(detail, 200);
}

// Headers libcurl would add of its own accord; an entry with nothing after the
// colon removes the default without sending a line.
constexpr long kReadBufferBytes = 256 * 1024;

constexpr std::array kSuppressedDefaults = {"Accept:", "Expect:", "Proxy-Connection:"};

// A name or value as written: cut at its first line break, so that no header
// can start another.
std::string_view oneLine(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

bool configure(CURL* easy, const Request& request, std::string_view url, const Transport& transport,
               CookieJar* jar, HeaderList& headers, Receiver& receiver, char* errorBuffer) {
    const RequestLimits& limits = transport.limits;
    static constexpr char kEmptyBody[] = "";
    const bool secure = url.starts_with("https://");
    const bool withBody = request.body.has_value() || request.method == Method::Post;
    const std::string_view verb = request.method == Method::Post ? "POST" : "GET";
    const std::string_view body = request.body ? std::string_view(*request.body) : std::string_view();

    std::string line;
    for (const Header& header : request.headers) {
        line.assign(oneLine(header.name));
        line += ": ";
        line += oneLine(header.value);
        if (!append(headers, line)) return false;
    }
    for (const char* entry : kSuppressedDefaults) {
        if (!append(headers, entry)) return false;
    }
    if (withBody && !append(headers, "Content-Type:")) return false;

    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_ERRORBUFFER, errorBuffer);
    set(CURLOPT_URL, std::string(url).c_str());
    set(CURLOPT_PATH_AS_IS, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : request.redirectToHttps ? "http,https" : "http");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_HTTP_VERSION,
        static_cast<long>(request.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
    if (!request.agent.empty()) set(CURLOPT_USERAGENT, std::string(oneLine(request.agent)).c_str());
    set(CURLOPT_HTTPHEADER, headers.get());

    switch (transport.proxy.mode) {
        case ProxySetting::Mode::Direct:
            set(CURLOPT_PROXY, "");  // also ignores proxy environment variables
            break;
        case ProxySetting::Mode::Explicit:
            set(CURLOPT_PROXY, transport.proxy.address.c_str());
            set(CURLOPT_NOPROXY, "");  // no_proxy exempts nothing from a proxy given outright
            break;
        case ProxySetting::Mode::Environment:
            break;  // libcurl reads http_proxy, https_proxy and no_proxy itself
    }
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    if (withBody) {
        // An explicit size: a null or empty body must never make libcurl read
        // the body from its default source, standard input.
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        set(CURLOPT_POSTFIELDS, body.empty() ? kEmptyBody : body.data());
        if (verb != "POST") set(CURLOPT_CUSTOMREQUEST, "GET");
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }

    set(CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    set(CURLOPT_MAXREDIRS, limits.maxRedirects);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    set(CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedTime.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.deadline.count()));
    // Larger reads mean fewer calls into the receiver for a large page.
    set(CURLOPT_BUFFERSIZE, kReadBufferBytes);

    if (request.useCookieStore && jar != nullptr) {
        if (jar->handle() == nullptr) return false;
        set(CURLOPT_SHARE, jar->handle());
        set(CURLOPT_COOKIEFILE, "");  // turns the cookie engine on; reads no file
    }

    set(CURLOPT_WRITEFUNCTION, &Receiver::onBody);
    set(CURLOPT_WRITEDATA, &receiver);
    set(CURLOPT_HEADERFUNCTION, &Receiver::onHeader);
    set(CURLOPT_HEADERDATA, &receiver);
    set(CURLOPT_PREREQFUNCTION, &Receiver::beforeRequest);
    set(CURLOPT_PREREQDATA, &receiver);
    return ok;
}

// The address last tried: the effective URL (a redirect's target, once one
// was followed), as a message may quote it.
std::string triedAddress(CURL* easy, std::string_view url) {
    char* effective = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr) {
        return addressForMessage(effective);
    }
    return addressForMessage(url);
}

}  // namespace

Reply runTransfer(const Request& request, std::string_view url, const Transport& transport, CookieJar* jar) {
    Reply reply;
    reply.error = "no reply";
    reply.failure = Failure::Other;
    reply.tried = addressForMessage(url);
    if (!curlReady()) return reply;
    EasyHandle easy(curl_easy_init());
    if (!easy) return reply;

    HeaderList headers;
    Receiver receiver(transport.limits.maxBodyBytes);
    std::array<char, CURL_ERROR_SIZE> errorBuffer{};
    if (!configure(easy.get(), request, url, transport, jar, headers, receiver, errorBuffer.data())) {
        return reply;
    }

    const CURLcode code = curl_easy_perform(easy.get());
    const bool finalHeaders =
        receiver.headersDone() && (code == CURLE_OK || code == CURLE_OPERATION_TIMEDOUT || isBodyError(code));
    // Only the first lookup means nothing was sent; a redirect's target
    // without an address ends an exchange that had a reply.
    reply.sent =
        !((code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY) && !receiver.replied());
    reply.rawHeaders = std::move(receiver.rawHeaders());
    reply.tried = triedAddress(easy.get(), url);
    reply.failure = failureOf(code, transport);
    if (code == CURLE_OK) {
        reply.error.clear();
    } else {
        reply.error = std::string(reasonOf(code));
        reply.detail = detailOf(code, errorBuffer.data());
    }
    if (finalHeaders) {
        const HeaderScan scan = scanHeaderBlock(reply.rawHeaders);
        reply.status = statusOf(reply.rawHeaders);
        reply.location = scan.location.value_or("");
        reply.cookies = scan.cookies;
        reply.body = std::move(receiver.body());
        reply.bodyComplete = code == CURLE_OK;
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        reply.kind = ReplyKind::TimedOut;
    } else if (!finalHeaders) {
        reply.kind = ReplyKind::NoReply;
    } else if (reply.status >= 400) {
        reply.kind = ReplyKind::HttpError;
        if (reply.error.empty()) reply.error = "HTTP error " + std::to_string(reply.status);
    } else {
        reply.kind = ReplyKind::Page;
    }
    return reply;
}

}  // namespace lumvar::net::detail
