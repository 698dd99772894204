// Replacing a file whole or not at all.
//
// The bytes go to a new file beside the old one (same folder, so the same file
// system), every write checked, then fsync and close checked, then the new
// file is renamed over the old: on any failure (a full disk, a file-size
// limit, a read-only folder) the old file stays as it was and the new one is
// removed. A buffered write that fails only at its last flush cannot report
// success here. A symbolic link is followed: its target is replaced. The new
// file keeps the old one's permission bits (0666 less the umask for a new
// file). No Qt; blocks on the disk: workers only.
#pragma once

#include <string>
#include <string_view>

namespace lumvar::handoff {

// "" when `path` now holds `bytes`; otherwise why not, in English, e.g.
// "cannot write /tmp/x/list.txt: No space left on device".
[[nodiscard]] std::string replaceFile(const std::string& path, std::string_view bytes);

}  // namespace lumvar::handoff
