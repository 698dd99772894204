/*
 * Starts a real aria2c on a loopback port for a test, waits until its RPC interface answers, and
 * ends it with the object. The constructor makes a scratch directory and tries start several
 * times, each time on a new port; stop is shared by the destructor and by a start that timed out.
 * A process id of -1 means that there is no child to signal. knownUris asks the running process
 * what it was given.
 */
#include "tests/support/aria2_process.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/net/aria2_rpc.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/process_wait.h"

extern char** environ;

namespace lumvar::testing {
namespace {

using namespace std::chrono_literals;

std::string randomHex(int digits) {
    std::random_device device;
    std::string text;
    for (int i = 0; i < digits; ++i) text += "0123456789abcdef"[device() % 16];
    return text;
}

// Takes the port as it is now, so it may be called only after start has chosen one.
net::Aria2Endpoint endpointOf(const Aria2Process& aria2) {
    net::Aria2Endpoint endpoint;
    endpoint.rpcAddress = aria2.rpcAddress();
    endpoint.secret = aria2.secret();
    return endpoint;
}

}  // namespace

// The secret is made once and stays the same over all attempts; without one it is empty, and start
// leaves out the option.
Aria2Process::Aria2Process(bool withSecret)
    : m_secret(withSecret ? std::string("s").append(randomHex(24)) : std::string()) {
    char pattern[] = "/tmp/lumvar_aria2_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("aria2: no temporary directory");
    m_dir = pattern;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (start()) return;
    }
    // The destructor does not run when a constructor throws, so the directory has to be removed
    // here.
    std::filesystem::remove_all(m_dir);
    throw std::runtime_error("aria2c did not start (is the aria2 package installed?)");
}

Aria2Process::~Aria2Process() {
    // The process comes first, since it could still write into the directory while that is being
    // removed.
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

std::string Aria2Process::rpcAddress() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/jsonrpc";
}

bool Aria2Process::start() {
    m_port = freeLoopbackPort("aria2 port probe");
    std::vector<std::string> argv = {
        "aria2c",
        "--no-conf=true",
        "--enable-rpc=true",
        "--rpc-listen-all=false",
        "--rpc-listen-port=" + std::to_string(m_port),
        "--dir=" + m_dir,
        "--interface=127.0.0.1",
        // The links' hosts fail without a query (a label over 63 bytes); should
        // one ever be looked up, only loopback is asked.
        "--async-dns-server=127.0.0.1",
        "--disable-ipv6=true",
        "--enable-dht=false",
        "--enable-dht6=false",
        "--bt-enable-lpd=false",
        "--enable-peer-exchange=false",
        "--max-tries=1",
        "--quiet=true",
    };
    // Has to come before the pointers are collected: growing the vector may move its strings and
    // leave earlier pointers dangling.
    if (!m_secret.empty()) argv.push_back("--rpc-secret=" + m_secret);
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    // posix_spawnp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Reports failure through its return value and not through errno.
    const int failed = ::posix_spawnp(&m_pid, "aria2c", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        m_pid = -1;
        return false;
    }
    const net::Aria2Endpoint endpoint = endpointOf(*this);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (net::callAria2(endpoint, "aria2.getVersion").ok()) return true;
        int status = 0;
        // WNOHANG returns 0 while the child is running and its id once it has ended. That call
        // also reaps it, so the id is dropped at once: the system may give it to another process,
        // which stop would then signal.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {  // lost the port to someone else
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    // Ends a child that runs but never answered, so that the next attempt does not overwrite its
    // id and lose it.
    stop();
    return false;
}

void Aria2Process::stop() {
    if (m_pid < 0) return;
    // SIGINT ends aria2c like aria2.shutdown, but without the seconds the
    // RPC call takes to answer.
    ::kill(m_pid, SIGINT);
    if (!exitedWithin(m_pid, 5s)) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
}

std::vector<std::string> Aria2Process::knownUris() const {
    const net::Aria2Endpoint endpoint = endpointOf(*this);
    // Downloads only move from waiting to active to stopped, so asking in
    // that order misses none; one that moves between two calls is seen twice
    // and counted once, by its gid.
    std::map<std::string, std::set<std::string>> byGid;
    // The pairs of numbers are an offset and a count, so up to 1000 waiting and 1000 stopped
    // downloads are seen; the active list takes no range.
    for (const auto& [method, params] : {std::pair{"aria2.tellWaiting", nlohmann::json::array({0, 1000})},
                                         std::pair{"aria2.tellActive", nlohmann::json::array()},
                                         std::pair{"aria2.tellStopped", nlohmann::json::array({0, 1000})}}) {
        const net::Aria2Reply reply = net::callAria2(endpoint, method, params);
        if (!reply.ok()) throw std::runtime_error(std::string(method) + ": " + reply.message);
        for (const nlohmann::json& download : reply.result) {
            std::set<std::string>& mine = byGid[download.value("gid", "")];  // a retried mirror shows again
            for (const nlohmann::json& file : download.value("files", nlohmann::json::array())) {
                for (const nlohmann::json& uri : file.value("uris", nlohmann::json::array())) {
                    mine.insert(uri.value("uri", ""));
                }
            }
            // A download without file URIs is listed by its info hash, as a bare magnet link
            // without the name or trackers it may have been added with.
            if (mine.empty() && download.contains("infoHash")) {
                mine.insert("magnet:?xt=urn:btih:" + download["infoHash"].get<std::string>());
            }
        }
    }
    std::vector<std::string> uris;
    for (const auto& [gid, mine] : byGid) uris.insert(uris.end(), mine.begin(), mine.end());
    // The map is ordered by gid, which differs from run to run; sorting by URI gives a list that
    // tests can compare. A URI added as two downloads stays in it twice.
    std::sort(uris.begin(), uris.end());
    return uris;
}

}  // namespace lumvar::testing
