/*
 * Runs two HTTP servers on loopback, one for the search address, film pages and searches, the
 * other for a version date. Both ports are bound first, because the search address handed to the
 * request handlers contains the port actually obtained. Handlers are then installed, and only
 * after that does each server start listening on its own thread. The handlers share a search
 * counter and a cancellable delay. Shutdown runs in the order cancel delays, stop servers, join
 * threads, so no handler is running when the members are destroyed.
 */
#include "programs/demo_site/demo_site.h"

#include <charconv>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace lumvar::demo {
namespace {

constexpr const char* kHtml = "text/html; charset=gb2312";
constexpr const char* kPlain = "text/plain";
constexpr const char* kOtherHtml = "text/html; charset=gb18030";

std::string hostUrl(int port) {
    return "http://" + std::string(kLoopbackHost) + ":" + std::to_string(port) + "/";
}

int bindLoopback(httplib::Server& server, int port) {
    // httplib's default adds SO_REUSEPORT, with which a second demo site on the
    // same port would silently take half of the requests instead of failing.
    server.set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // The two bind calls report differently, one with the chosen port and the other with a bool.
    // Both are mapped to a port number, or a value of 0 or less on failure, so one check covers
    // them.
    const int bound = port == 0 ? server.bind_to_any_port(kLoopbackHost)
                                : (server.bind_to_port(kLoopbackHost, port) ? port : -1);
    if (bound <= 0) {
        throw std::runtime_error("cannot listen on " + std::string(kLoopbackHost) + ":" +
                                 std::to_string(port));
    }
    // A program that keeps a connection open must not hold up shutting down for long.
    server.set_keep_alive_timeout(1);
    return bound;
}

void startListening(httplib::Server& server, std::thread& thread) {
    // listen_after_bind() blocks until the server is stopped, hence the thread. It holds the
    // server by reference, so the thread must be joined before the server is destroyed.
    thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() is a no-op until the listen loop runs; waiting here means the
    // destructor can always stop what it started.
    while (!server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

MakerSite::MakerSite(std::string searchBaseUrl, int searchDelayMs)
    : m_searchBaseUrl(std::move(searchBaseUrl)), m_searchDelayMs(searchDelayMs) {}

// The handlers capture this, and httplib runs them on its worker threads. The pages are const
// members, so they are read without a lock.
void MakerSite::install(httplib::Server& server) {
    server.Get("/tulvex/dizhi.html", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(m_searchBaseUrl, kPlain);
    });
    server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(m_pages.homePage(), kHtml);
    });
    // httplib percent-decodes query values into raw bytes, so the keyword
    // arrives as the GBK bytes the program encoded.
    server.Post("/search.asp", [this](const httplib::Request& req, httplib::Response& res) {
        // Counted before the delay, so a search still waiting already shows in searchCount().
        ++m_searchCount;
        waitSearchDelay();
        res.set_content(m_pages.searchPage(req.get_param_value("keyword")), kHtml);
    });
    server.Get("/other/s", [this](const httplib::Request& req, httplib::Response& res) {
        ++m_searchCount;
        waitSearchDelay();
        res.set_content(m_otherPages.searchPage(req.get_param_value("q")), kOtherHtml);
    });
    server.Get(R"(/other/film/(\d+)\.html)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string& digits = req.matches[1].str();
        int id = 0;
        // A number too large for int, such as 99999999999, matches the route's pattern but fails
        // here and ends in the same 404 as an unknown id. Leading zeros are accepted: 007 looks up
        // title 7.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
        const std::string* page = error == std::errc{} ? m_otherPages.detailPage(id) : nullptr;
        if (page == nullptr) {
            res.status = 404;
            res.set_content("404 Not Found", kPlain);
            return;
        }
        res.set_content(*page, kOtherHtml);
    });
    // The optional slash lets /movie/7 and /movie/7/ give the same page directly, with no
    // redirect.
    server.Get(R"(/movie/(\d+)/?)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string& digits = req.matches[1].str();
        int id = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
        const std::string* page = error == std::errc{} ? m_pages.detailPage(id) : nullptr;
        if (page == nullptr) {
            res.status = 404;
            res.set_content("404 Not Found", kPlain);
            return;
        }
        res.set_content(*page, kHtml);
    });
}

void MakerSite::cancelDelays() {
    {
        // The flag is set under the mutex so that it cannot change between a waiter's check of it
        // and its going to sleep; the notification would then be missed and the full delay served.
        std::lock_guard lock(m_mutex);
        m_cancelling = true;
    }
    m_cancelled.notify_all();
}

void MakerSite::waitSearchDelay() {
    if (m_searchDelayMs <= 0) return;
    std::unique_lock lock(m_mutex);
    // The mutex is released while waiting, so several searches can sit out their delays side by
    // side. The flag is never reset, so searches arriving after cancelDelays() do not wait either.
    m_cancelled.wait_for(lock, std::chrono::milliseconds(m_searchDelayMs), [this] { return m_cancelling; });
}

void installUpdateServer(httplib::Server& server, std::string versionDate) {
    server.Get("/soft/tulvex/version.html",
               [date = std::move(versionDate)](const httplib::Request&, httplib::Response& res) {
                   res.set_content(date, kPlain);
               });
}

DemoSite::DemoSite(DemoSiteOptions options, int makerPort, int updatePort) {
    m_makerPort = bindLoopback(m_makerServer, makerPort);
    try {
        m_updatePort = bindLoopback(m_updateServer, updatePort);
    } catch (...) {
        // A bound httplib server only lets go of its socket by listening and
        // being stopped; without this the maker's port would stay taken.
        startListening(m_makerServer, m_makerThread);
        m_makerServer.stop();
        m_makerThread.join();
        throw;
    }
    // Needs m_makerPort, since searchBaseUrl() is built from it; with a requested port of 0 the
    // number is known only after the bind above.
    m_makerSite = std::make_unique<MakerSite>(searchBaseUrl(), options.searchDelayMs);
    m_makerSite->install(m_makerServer);
    installUpdateServer(m_updateServer, std::move(options.versionDate));
    startListening(m_makerServer, m_makerThread);
    startListening(m_updateServer, m_updateThread);
}

DemoSite::~DemoSite() {
    // Must come before the joins: a listening thread ends only once its running handlers have
    // returned, so a search in a long delay would hold up the destructor.
    m_makerSite->cancelDelays();
    m_makerServer.stop();
    m_updateServer.stop();
    m_makerThread.join();
    m_updateThread.join();
}

std::string DemoSite::searchBaseUrl() const { return makerUrl() + "search.asp?keyword="; }

std::string DemoSite::detailUrl(int id) const { return makerUrl() + "movie/" + std::to_string(id) + "/"; }

std::string DemoSite::makerUrl() const { return hostUrl(m_makerPort); }

std::string DemoSite::updateUrl() const { return hostUrl(m_updatePort); }

}  // namespace lumvar::demo
