/*
 * Checks that replaceFile either puts the whole new content in place or leaves the old file as it
 * was, returning "" on success and the system's reason on failure. The failures are real ones,
 * brought about by a tiny tmpfs and by a file-size limit. Counting the folder's entries afterwards
 * shows that no temporary file stays behind.
 */
#include "core/handoff/file_replace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace lumvar::handoff {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as "", so only a comparison with non-empty text proves that
// it exists.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Owns a fresh folder under /tmp and removes it with everything in it. It cannot be copied, since
// two owners would both unmount and delete the same folder.
class ScratchDir {
public:
    ScratchDir() {
        char pattern[] = "/tmp/lumvar_replace_XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~ScratchDir() {
        // Unmounting comes first, because a mount point cannot be removed; MNT_DETACH lets it go
        // even while something in it is still open.
        if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
        // The overload with an error code keeps remove_all from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    [[nodiscard]] const std::string& path() const { return m_path; }

    // A 64 KiB tmpfs over the folder, in a mount namespace of this process
    // alone; false where that is not allowed (not root, no namespaces).
    bool mountSmallTmpfs() {
        if (::unshare(CLONE_NEWNS) != 0) return false;
        // Mounts may still be shared with the parent namespace after unshare; marking the whole
        // tree private keeps the tmpfs from spreading back to the system.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
        m_mounted = ::mount("lumvar-test", m_path.c_str(), "tmpfs", 0, "size=64k") == 0;
        return m_mounted;
    }

private:
    std::string m_path;
    bool m_mounted = false;
};

std::size_t entriesIn(const std::string& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(ReplaceFile, WritesWholeKeepsTheModeAndFollowsALink) {
    ScratchDir dir;
    const std::string path = dir.path() + "/list.txt";
    EXPECT_EQ(replaceFile(path, "a\n"), "");
    EXPECT_EQ(contentOf(path), "a\n");
    ::chmod(path.c_str(), 0640);
    EXPECT_EQ(replaceFile(path, "b\nc\n"), "");
    EXPECT_EQ(contentOf(path), "b\nc\n");
    // Mode 0640 set above: read and write for the owner, read for the group. The new content must
    // not reset it to a default.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(path, dir.path() + "/link.txt");
    EXPECT_EQ(replaceFile(dir.path() + "/link.txt", "d\n"), "");
    EXPECT_TRUE(fs::is_symlink(dir.path() + "/link.txt"));
    EXPECT_EQ(contentOf(path), "d\n");
    // The two entries are list.txt and link.txt.
    EXPECT_EQ(entriesIn(dir.path()), 2U);  // no temporary file left

    const std::string error = replaceFile(dir.path() + "/missing/list.txt", "x");
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// The old list stays whole when the new one cannot be written: on a full
// file system (a buffered write fails only at its last flush there), and
// past a file-size limit, which fails writes the same way.
TEST(ReplaceFile, AFailedWriteLeavesTheOldFileWholeAndSaysWhy) {
    const std::string old = "http://127.0.0.1/old-1.mkv\nhttp://127.0.0.1/old-2.mkv\n";
    // Four times the 64 KiB allowed in both blocks below, while the old list fits easily.
    const std::string large(256 * 1024, 'x');
    bool ranOne = false;
    {
        ScratchDir full;
        if (full.mountSmallTmpfs()) {
            ranOne = true;
            const std::string path = full.path() + "/list.txt";
            ASSERT_EQ(replaceFile(path, old), "");
            const std::string error = replaceFile(path, large);
            EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
            EXPECT_EQ(contentOf(path), old);
            EXPECT_EQ(entriesIn(full.path()), 1U);
        }
    }
    {
        ScratchDir limited;
        const std::string path = limited.path() + "/list.txt";
        ASSERT_EQ(replaceFile(path, old), "");
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit small = before;
        // Only the soft limit is lowered, so the process may raise it again without privileges.
        small.rlim_cur = 64 * 1024;
        // A write past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write fails with EFBIG instead, the "File too large" expected below.
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &small) == 0) {
            ranOne = true;
            const std::string error = replaceFile(path, large);
            ::setrlimit(RLIMIT_FSIZE, &before);
            EXPECT_NE(error.find("File too large"), std::string::npos) << error;
            EXPECT_EQ(contentOf(path), old);
            EXPECT_EQ(entriesIn(limited.path()), 1U);
        }
        std::signal(SIGXFSZ, previous);
    }
    if (!ranOne) GTEST_SKIP() << "neither a tmpfs nor a file-size limit could be set here";
}

}  // namespace
}  // namespace lumvar::handoff
