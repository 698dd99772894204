/*
 * Wraps an eventfd as a stop flag that threads can poll beside their sockets. Nothing here reads
 * the counter that raise() adds to, so it stays readable and wakes later waits too.
 */
#include "tests/support/stop_signal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace lumvar::testing {

StopSignal::StopSignal() : m_fd(::eventfd(0, EFD_CLOEXEC)) {
    if (m_fd < 0) throw std::runtime_error("test server: no eventfd");
}

StopSignal::~StopSignal() { ::close(m_fd); }

void StopSignal::raise() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_fd, &one, sizeof one);
}

int acceptUnlessStopped(int listenFd, const StopSignal& stop) {
    while (true) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        // Stopping wins over a connection that is waiting at the same moment.
        if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0) return -1;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) return fd;
    }
}

}  // namespace lumvar::testing
