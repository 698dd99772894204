#include "core/handoff/file_replace.h"

#include <cerrno>
#include <random>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumvar::handoff {
namespace {

std::string failure(std::string_view what, const std::string& path, int error) {
    return std::string(what) + " " + path + ": " + std::generic_category().message(error);
}

// The file a path names, symbolic links followed; the path itself when it
// names nothing yet.
std::string resolved(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;  // a dangling link: replaced as a link
    std::string out(real);
    std::free(real);
    return out;
}

// A new file named ".<name>.<random>" in the folder, opened for writing,
// created 0666 less the umask.
int createBeside(const std::string& prefix, std::string& created) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = prefix + std::to_string(random());
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (wrote == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

}  // namespace

std::string replaceFile(const std::string& path, std::string_view bytes) {
    const std::string target = resolved(path);
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary;
    const int fd =
        createBeside((slash == std::string::npos ? std::string() : folder) + "." + name + ".", temporary);
    if (fd < 0) return failure("cannot create a file in", folder, errno);

    struct stat old {};
    int error = 0;
    std::string_view step = "cannot write";
    // Each step that fails keeps its own errno; the branches only look alike.
    // NOLINTNEXTLINE(bugprone-branch-clone)
    if (::stat(target.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) {
        error = errno;
    } else if (!writeWhole(fd, bytes)) {
        error = errno;
    } else if (::fsync(fd) != 0) {
        error = errno;
    }
    // close() reports what a network file system kept back until now.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        step = "cannot replace";
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failure(step, target, error);
    }
    // The rename itself reaches the disk with the folder's entry.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace lumvar::handoff
