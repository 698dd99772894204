// What the raw loopback servers share: a stop signal every wait also watches
// (so a destructor never waits on a stalled connection), and the acceptor
// loop's one step. Qt-free.
#pragma once

namespace lumvar::testing {

class StopSignal {
public:
    // Throws std::runtime_error when no eventfd can be made.
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Readable from the first raise() on, for good.
    [[nodiscard]] int fd() const { return m_fd; }
    void raise() const;

private:
    int m_fd;
};

// The next connection on `listenFd` (close-on-exec), or -1 once stopping.
[[nodiscard]] int acceptUnlessStopped(int listenFd, const StopSignal& stop);

}  // namespace lumvar::testing
