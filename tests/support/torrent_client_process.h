// Real torrent clients for one test, on 127.0.0.1 only, beside
// aria2_process.h: a transmission-daemon with its RPC, or a qbittorrent-nox
// with its Web UI, each on a free loopback port with a user and password of
// its own, a scratch configuration in a temporary directory, DHT, peer
// exchange, local peer discovery, UTP and port forwarding off, the peer port
// bound to loopback and torrents added paused, so nothing leaves the machine.
// The constructor returns once the interface answers (throws
// std::runtime_error when it never does); the destructor stops the client
// and removes the directory. Qt-free.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "core/net/torrent_clients.h"

namespace lumvar::testing {

class TorrentClientProcess {
public:
    enum class Client { Transmission, Qbittorrent };
    explicit TorrentClientProcess(Client client);
    ~TorrentClientProcess();
    TorrentClientProcess(const TorrentClientProcess&) = delete;
    TorrentClientProcess& operator=(const TorrentClientProcess&) = delete;

    // Transmission: "http://127.0.0.1:<port>/transmission/rpc";
    // qBittorrent: "http://127.0.0.1:<port>".
    [[nodiscard]] std::string address() const;
    [[nodiscard]] const std::string& user() const { return m_user; }
    [[nodiscard]] const std::string& password() const { return m_password; }
    // The address, user and password above.
    [[nodiscard]] net::TorrentClientEndpoint endpoint() const;

    // The info-hashes (lower-case hex) of every torrent the client holds,
    // sorted. Throws std::runtime_error when the client does not answer.
    [[nodiscard]] std::vector<std::string> infoHashes() const;

private:
    bool start();

    Client m_client;
    std::string m_dir;
    std::string m_user = "lumvar";
    std::string m_password;
    int m_port = 0;
    pid_t m_pid = -1;
};

}  // namespace lumvar::testing
