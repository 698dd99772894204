/*
 * Runs a real torrent client as a child process for tests, with its settings, downloads and log in
 * one temporary directory. The constructor returns only once the client has answered a call made
 * with its login, so endpoint() can be used straight away; otherwise it throws. start() makes one
 * attempt: it writes the settings, spawns the program and polls it. m_pid is above zero only while
 * there is a child to stop and reap, and the destructor relies on that.
 */
#include "tests/support/torrent_client_process.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/support/loopback_socket.h"
#include "tests/support/process_wait.h"

extern char** environ;

namespace lumvar::testing {
namespace {

using namespace std::chrono_literals;

// qBittorrent keeps only a PBKDF2 hash of its Web UI password: this one is
// "@ByteArray(salt:hash)" of kQbittorrentPassword (SHA-512, 100000 rounds).
constexpr const char* kQbittorrentPassword = "qb-test-password";
// Tied to the password above: change one without the other and the client refuses the login, so
// start() runs into its deadline.
constexpr const char* kQbittorrentHash =
    "@ByteArray(bHVtdmFyLXRlc3Qtc2FsdA==:W6kcUW6zxNmbrpF7apWAv3AZcNsQtb3uMszDt/o+i3dIuTJIZClnEXSVeHHVGv09"
    "hb7r8gdhix39VLjZncyLQA==)";

// Keeps the client to this machine: finding peers and port forwarding are off, both services
// listen on loopback, and added torrents stay stopped. Each attempt overwrites the file, since the
// ports differ.
void writeTransmissionSettings(const std::string& dir, int rpcPort, int peerPort, const std::string& user,
                               const std::string& password) {
    const nlohmann::json settings = {
        {"dht-enabled", false},
        {"pex-enabled", false},
        {"lpd-enabled", false},
        {"utp-enabled", false},
        {"port-forwarding-enabled", false},
        {"blocklist-enabled", false},
        {"rpc-enabled", true},
        {"rpc-bind-address", "127.0.0.1"},
        {"rpc-port", rpcPort},
        {"rpc-authentication-required", true},
        {"rpc-username", user},
        {"rpc-password", password},
        {"rpc-whitelist-enabled", true},
        {"rpc-whitelist", "127.0.0.1"},
        {"rpc-host-whitelist-enabled", false},
        {"bind-address-ipv4", "127.0.0.1"},
        {"bind-address-ipv6", "::1"},
        {"peer-port", peerPort},
        {"peer-port-random-on-start", false},
        {"download-dir", dir + "/downloads"},
        {"incomplete-dir-enabled", false},
        {"watch-dir-enabled", false},
        {"start-added-torrents", false},
        {"message-level", 1},
    };
    std::ofstream(dir + "/settings.json") << settings.dump(2);
}

// The same restrictions for the other client, in the place below the --profile directory where it
// looks for its configuration. LocalHostAuth makes it ask for the login even from loopback, so
// tests go through the real login.
void writeQbittorrentSettings(const std::string& dir, int webPort, int peerPort, const std::string& user) {
    std::filesystem::create_directories(dir + "/qBittorrent/config");
    std::ofstream(dir + "/qBittorrent/config/qBittorrent.conf")
        << "[LegalNotice]\nAccepted=true\n\n"
           "[BitTorrent]\n"
           "Session\\DHTEnabled=false\nSession\\PeXEnabled=false\nSession\\LSDEnabled=false\n"
           "Session\\Port="
        << peerPort
        << "\n"
           "Session\\Interface=lo\nSession\\InterfaceName=lo\nSession\\InterfaceAddress=127.0.0.1\n"
           "Session\\DefaultSavePath="
        << dir
        << "/downloads\n"
           "Session\\AddTorrentPaused=true\nSession\\AnonymousModeEnabled=true\n\n"
           "[Network]\nPortForwardingEnabled=false\n\n"
           "[Preferences]\n"
           "Connection\\UPnP=false\nConnection\\ResolvePeerCountries=false\nGeneral\\Locale=en\n"
           "WebUI\\Enabled=true\nWebUI\\Address=127.0.0.1\nWebUI\\Port="
        << webPort
        << "\n"
           "WebUI\\UseUPnP=false\nWebUI\\LocalHostAuth=true\n"
           "WebUI\\Username="
        << user
        << "\n"
           "WebUI\\Password_PBKDF2=\""
        << kQbittorrentHash << "\"\n";
}

}  // namespace

TorrentClientProcess::TorrentClientProcess(Client client) : m_client(client) {
    char pattern[] = "/tmp/lumvar_torrent_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("torrent client: no temporary directory");
    m_dir = pattern;
    // One client takes any password in its settings, so it gets one with the process id, such as
    // "tr-4242"; the other must use the one its fixed hash was made from.
    m_password = client == Client::Qbittorrent ? kQbittorrentPassword : "tr-" + std::to_string(::getpid());
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (start()) return;
    }
    // The destructor does not run for an object whose constructor throws, so the directory has to
    // be removed here.
    std::filesystem::remove_all(m_dir);
    throw std::runtime_error(client == Client::Transmission
                                 ? "transmission-daemon did not start (is transmission-daemon installed?)"
                                 : "qbittorrent-nox did not start (is qbittorrent-nox installed?)");
}

TorrentClientProcess::~TorrentClientProcess() {
    // The check matters beyond saving a call: kill() with -1 would signal every process the user
    // may signal.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        if (!exitedWithin(m_pid, 10s)) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    std::error_code ignored;
    // The overload with an error code is used so that a failed removal does not throw out of the
    // destructor.
    std::filesystem::remove_all(m_dir, ignored);
}

std::string TorrentClientProcess::address() const {
    const std::string root = "http://127.0.0.1:" + std::to_string(m_port);
    return m_client == Client::Transmission ? root + "/transmission/rpc" : root;
}

net::TorrentClientEndpoint TorrentClientProcess::endpoint() const {
    net::TorrentClientEndpoint endpoint =
        m_client == Client::Transmission ? net::transmissionEndpoint() : net::qbittorrentEndpoint();
    endpoint.address = address();
    endpoint.user = m_user;
    endpoint.password = m_password;
    return endpoint;
}

bool TorrentClientProcess::start() {
    m_port = freeLoopbackPort("torrent client port probe");
    const int peerPort = freeLoopbackPort("torrent client port probe");
    std::vector<std::string> argv;
    if (m_client == Client::Transmission) {
        writeTransmissionSettings(m_dir, m_port, peerPort, m_user, m_password);
        argv = {"transmission-daemon", "--foreground", "--config-dir", m_dir};
    } else {
        writeQbittorrentSettings(m_dir, m_port, peerPort, m_user);
        argv = {"qbittorrent-nox", "--profile=" + m_dir};
    }
    // These pointers lead into the strings of argv, which must stay unchanged until the spawn. The
    // list has to end with a null pointer.
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    const std::string log = m_dir + "/client.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Opened for appending, so a second attempt adds to the log of the first.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // The actions run in the order they were added, so stderr is copied after stdout has been
    // opened on the log.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int failed = ::posix_spawnp(&m_pid, argv.front().c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, for instance when the program is not on PATH.
    if (failed != 0) {
        m_pid = -1;
        return false;
    }
    // A program that has started may not be listening yet, so it counts as ready at its first
    // successful reply. The limit is per attempt: three that hang take about a minute before the
    // constructor throws.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        const net::TorrentReply reply = m_client == Client::Transmission
                                            ? net::callTransmission(endpoint(), "session-get")
                                            : net::callQbittorrent(endpoint(), "app/version");
        if (reply.ok()) return true;
        int status = 0;
        // With WNOHANG the call returns 0 while the client runs and its pid once it has exited.
        // That also reaps it, so the pid must be forgotten: the system may give it to another
        // process.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {  // lost a port to someone else
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(100ms);
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    // The client is gone by now, so the next attempt can reuse the directory.
    m_pid = -1;
    return false;
}

std::vector<std::string> TorrentClientProcess::infoHashes() const {
    std::vector<std::string> hashes;
    if (m_client == Client::Transmission) {
        const net::TorrentReply reply =
            net::callTransmission(endpoint(), "torrent-get", {{"fields", {"hashString"}}});
        if (!reply.ok()) throw std::runtime_error("torrent-get: " + reply.message);
        for (const nlohmann::json& torrent : reply.result.value("torrents", nlohmann::json::array())) {
            hashes.push_back(torrent.value("hashString", ""));
        }
    } else {
        const net::TorrentReply reply = net::callQbittorrent(endpoint(), "torrents/info");
        if (!reply.ok()) throw std::runtime_error("torrents/info: " + reply.message);
        // This client's reply holds the JSON as text, so it is parsed here. With exceptions off,
        // malformed text gives a value that is no array, and the result is an empty list.
        const nlohmann::json list = nlohmann::json::parse(reply.result.get<std::string>(), nullptr, false);
        for (const nlohmann::json& torrent : list.is_array() ? list : nlohmann::json::array()) {
            hashes.push_back(torrent.value("hash", ""));
        }
    }
    // Sorted, so a test can compare the list without knowing the order in which the client reports
    // its torrents.
    std::sort(hashes.begin(), hashes.end());
    return hashes;
}

}  // namespace lumvar::testing
