// A real aria2c for one test, on 127.0.0.1 only: started with its JSON-RPC
// interface on a free loopback port and a secret of its own (or none), downloading into
// a temporary directory, with DHT, peer exchange and local peer discovery off
// and every socket bound to 127.0.0.1, so nothing leaves the machine. The
// constructor returns once the RPC answers (throws std::runtime_error when it
// never does); the destructor stops aria2c and removes the directory.
// Qt-free: the window, CLI and hand-off tests share it.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace lumvar::testing {

class Aria2Process {
public:
    // `withSecret` false: aria2c takes RPC calls from anyone on the machine
    // (the unsafe set-up some users run).
    explicit Aria2Process(bool withSecret = true);
    ~Aria2Process();
    Aria2Process(const Aria2Process&) = delete;
    Aria2Process& operator=(const Aria2Process&) = delete;

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] const std::string& secret() const { return m_secret; }
    // "http://127.0.0.1:<port>/jsonrpc"
    [[nodiscard]] std::string rpcAddress() const;
    [[nodiscard]] const std::string& downloadDir() const { return m_dir; }

    // Every URI aria2 knows (tellWaiting, tellActive, tellStopped), one per
    // download and mirror, sorted; a magnet download shows as
    // "magnet:?xt=urn:btih:<infoHash>" (aria2 keeps only the hash). Throws
    // std::runtime_error when aria2 does not answer.
    [[nodiscard]] std::vector<std::string> knownUris() const;

    // Ends aria2c now (the "stopped aria2" case); the destructor then does nothing.
    void stop();

private:
    bool start();  // false when aria2c ended before its RPC answered

    std::string m_dir;
    std::string m_secret;
    int m_port = 0;
    pid_t m_pid = -1;
};

}  // namespace lumvar::testing
