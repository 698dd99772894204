/*
 * Checks isHandOffSafe on literal links: the listed download schemes pass in any letter case,
 * while local paths, other schemes, empty text and links holding LF or DEL do not.
 */
#include "core/handoff/link_handoff.h"

#include <gtest/gtest.h>

namespace lumvar::handoff {
namespace {

TEST(LinkHandOff, OnlyDownloadSchemesWithoutControlBytesPass) {
    struct Case {
        const char* link;
        bool safe;
    } cases[] = {
        {"http://h/f.mkv", true},
        {"HTTPS://h/f", true},
        {"ftp://u:p@h:21/f.rmvb", true},
        {"magnet:?xt=urn:btih:abc", true},
        {"ed2k://|file|a.mkv|1|ABC|/", true},
        {"Thunder://QUFodHRw", true},
        {"flashget://abc", true},
        {"qqdl://abc", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"xterm", false},
        {"javascript:alert(1)", false},
        {"-e http://h/", false},
        {"http://h/\nx", false},
        {"http://h/\x7F", false},
        {"httpx://h", false},
        {"ht:tp://h", false},
        {":", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(isHandOffSafe(c.link), c.safe);
    }
}

}  // namespace
}  // namespace lumvar::handoff
