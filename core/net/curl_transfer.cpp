#include "core/net/curl_transfer.h"

#include <curl/curl.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <mutex>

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

// The process-wide cookie store. Requests on several threads read and write it
// at once, so libcurl takes these locks around every use. It is never freed:
// workers may still be mid-transfer while static objects are destroyed at exit.
class CookieStore {
public:
    static CURLSH* handle() {
        static CookieStore* store = new CookieStore;
        return store->m_share;
    }

private:
    CookieStore() : m_share(curl_share_init()) {
        if (m_share == nullptr) return;
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &CookieStore::lock);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &CookieStore::unlock);
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }

    // libcurl pairs each lock with an unlock in separate callbacks, so a scoped
    // guard cannot span them.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<CookieStore*>(self)->m_locks[index(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<CookieStore*>(self)->m_locks[index(data)].unlock();
    }
    static std::size_t index(curl_lock_data data) {
        const auto i = static_cast<std::size_t>(data);
        return i < CURL_LOCK_DATA_LAST ? i : 0;
    }

    CURLSH* m_share;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_locks;
};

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
    list.release();
    list.reset(grown);
    return true;
}

int statusCodeOf(std::string_view statusLine) {
    const std::size_t space = statusLine.find(' ');
    if (space == std::string_view::npos) return 0;
    int code = 0;
    for (std::size_t i = space + 1; i < statusLine.size() && ascii::isDigit(statusLine[i]); ++i) {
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
            if (ascii::toLower(line[i]) != kName[i]) return;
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
        case CURLE_BAD_CONTENT_ENCODING:
            return true;
        default:
            return false;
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
        default: return "no reply";
    }
}

// Headers libcurl would add of its own accord; an entry with nothing after the
// colon removes the default without sending a line.
constexpr long kReadBufferBytes = 256 * 1024;

constexpr std::array kSuppressedDefaults = {"Accept:", "Expect:", "Proxy-Connection:"};

bool configure(CURL* easy, const TransferRequest& request, HeaderList& headers,
               Receiver& receiver) {
    const RequestLimits& limits = request.limits;
    static constexpr char kEmptyBody[] = "";
    for (const std::string& line : request.headerLines) {
        if (!append(headers, line)) return false;
    }
    for (const char* entry : kSuppressedDefaults) {
        if (!append(headers, entry)) return false;
    }
    if (request.body && !append(headers, "Content-Type:")) return false;

    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, request.url.c_str());
    set(CURLOPT_PATH_AS_IS, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, std::string(request.redirectProtocols).c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_HTTP_VERSION,
        static_cast<long>(request.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
    if (!request.agent.empty()) set(CURLOPT_USERAGENT, std::string(request.agent).c_str());
    set(CURLOPT_HTTPHEADER, headers.get());

    switch (request.proxy.mode) {
        case ProxySetting::Mode::Direct:
            set(CURLOPT_PROXY, "");  // also ignores proxy environment variables
            break;
        case ProxySetting::Mode::Explicit:
            set(CURLOPT_PROXY, request.proxy.address.c_str());
            set(CURLOPT_NOPROXY, "");  // no_proxy exempts nothing from a proxy given outright
            break;
        case ProxySetting::Mode::Environment:
            break;  // libcurl reads http_proxy, https_proxy and no_proxy itself
    }
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    if (request.body) {
        // An explicit size: a null or empty body must never make libcurl read
        // the body from its default source, standard input.
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        set(CURLOPT_POSTFIELDS, request.body->empty() ? kEmptyBody : request.body->data());
        if (request.verb != "POST") set(CURLOPT_CUSTOMREQUEST, std::string(request.verb).c_str());
    } else {
        set(CURLOPT_HTTPGET, 1L);
        if (request.verb != "GET") set(CURLOPT_CUSTOMREQUEST, std::string(request.verb).c_str());
    }

    set(CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    set(CURLOPT_MAXREDIRS, limits.maxRedirects);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    set(CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedTime.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.deadline.count()));
    // Larger reads mean fewer calls into the receiver for a large page.
    set(CURLOPT_BUFFERSIZE, kReadBufferBytes);

    if (request.useCookieStore) {
        CURLSH* store = CookieStore::handle();
        if (store == nullptr) return false;
        set(CURLOPT_SHARE, store);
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

}  // namespace

TransferOutcome runTransfer(const TransferRequest& request) {
    TransferOutcome outcome;
    outcome.reason = "no reply";
    if (!curlReady()) return outcome;
    EasyHandle easy(curl_easy_init());
    if (!easy) return outcome;

    HeaderList headers;
    Receiver receiver(request.limits.maxBodyBytes);
    if (!configure(easy.get(), request, headers, receiver)) return outcome;

    const CURLcode code = curl_easy_perform(easy.get());
    const bool headersIn = receiver.headersDone();
    outcome.finalHeaders = headersIn && (code == CURLE_OK || code == CURLE_OPERATION_TIMEDOUT ||
                                         isBodyError(code));
    if (code == CURLE_OK) {
        outcome.end = TransferEnd::Complete;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        outcome.end = TransferEnd::TimedOut;
    } else if ((code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY) &&
               !receiver.replied()) {
        // Only the first lookup means nothing was sent; a redirect's target
        // without an address ends an exchange that had a reply.
        outcome.end = TransferEnd::NotResolved;
    } else if (outcome.finalHeaders) {
        outcome.end = TransferEnd::BodyBroke;
    }
    if (code != CURLE_OK) outcome.reason = std::string(reasonOf(code));
    else outcome.reason.clear();
    outcome.rawHeaders = std::move(receiver.rawHeaders());
    if (outcome.finalHeaders) outcome.body = std::move(receiver.body());
    return outcome;
}

}  // namespace lumvar::net::detail
