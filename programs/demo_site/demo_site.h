// The demo site: the maker's servers and the film site on loopback, so Lumvar
// runs on a machine without the real ones.
//
// Two listeners, both bound to 127.0.0.1 only:
//   the maker's server, which also carries the film site
//     GET  /tulvex/dizhi.html        the search address prefix, e.g.
//                                    "http://127.0.0.1:18080/search.asp?keyword="
//     GET  /                         the maker's home page
//     POST /search.asp?keyword=K     the search page for K, K being GBK bytes in
//                                    percent-encoding
//     GET  /movie/ID and /movie/ID/  a title's detail page; 404 for an unknown id
//     GET  /other/...                a second film site of another markup
//                                    (other_pages.h, sites/demo-other.toml)
//   the update server
//     GET  /soft/tulvex/version.html the version date, "20160610" unless told
// Pages and texts are GBK bytes (see pages.h for their markup).
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

#include "programs/demo_site/other_pages.h"
#include "programs/demo_site/pages.h"

namespace lumvar::demo {

inline constexpr int kDefaultMakerPort = 18080;
inline constexpr int kDefaultUpdatePort = 18081;
inline constexpr const char* kLoopbackHost = "127.0.0.1";

struct DemoSiteOptions {
    // The version file's whole content, served as it is: any text, so a test
    // can also serve a date of the wrong length.
    std::string versionDate = "20160610";
    // How long each search waits before it answers, to show the program's
    // progress indicator. 0 answers at once.
    int searchDelayMs = 0;
};

// The handlers of the maker's server and film site and the state they share.
// Must outlive every server it is installed on.
class MakerSite {
public:
    MakerSite(std::string searchBaseUrl, int searchDelayMs);

    void install(httplib::Server& server);

    // Search requests received so far, counted when they arrive.
    [[nodiscard]] int searchCount() const { return m_searchCount.load(); }

    // Lets searches that wait out their delay answer at once; for shutting down.
    void cancelDelays();

private:
    void waitSearchDelay();

    const DemoPages m_pages;
    const OtherPages m_otherPages;
    const std::string m_searchBaseUrl;
    const int m_searchDelayMs;
    std::atomic<int> m_searchCount{0};
    std::mutex m_mutex;
    std::condition_variable m_cancelled;
    bool m_cancelling = false;  // guarded by m_mutex
};

void installUpdateServer(httplib::Server& server, std::string versionDate);

// Both listeners, serving on threads of their own from construction until
// destruction. A port of 0 takes any free port. Throws std::runtime_error when
// a port cannot be bound.
class DemoSite {
public:
    explicit DemoSite(DemoSiteOptions options = {}, int makerPort = 0, int updatePort = 0);
    ~DemoSite();
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    [[nodiscard]] int makerPort() const { return m_makerPort; }
    [[nodiscard]] int updatePort() const { return m_updatePort; }
    // "http://127.0.0.1:<maker port>/search.asp?keyword=", the settings file's content.
    [[nodiscard]] std::string searchBaseUrl() const;
    // "http://127.0.0.1:<maker port>/movie/<id>/"
    [[nodiscard]] std::string detailUrl(int id) const;
    [[nodiscard]] std::string makerUrl() const;   // "http://127.0.0.1:<maker port>/"
    [[nodiscard]] std::string updateUrl() const;  // "http://127.0.0.1:<update port>/"
    [[nodiscard]] int searchCount() const { return m_makerSite->searchCount(); }

private:
    httplib::Server m_makerServer;
    httplib::Server m_updateServer;
    int m_makerPort = 0;
    int m_updatePort = 0;
    std::unique_ptr<MakerSite> m_makerSite;
    std::thread m_makerThread;
    std::thread m_updateThread;
};

}  // namespace lumvar::demo
