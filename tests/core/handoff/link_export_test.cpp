#include "core/handoff/link_export.h"

#include <gtest/gtest.h>

namespace lumvar {
namespace {

const std::vector<std::string> kLinks = {
    "http://127.0.0.1/a b.mkv",
    "thunder://QUFodHRwOi8vMTI3LjAuMC4xL7Xn07AubWt2Wlo=",
    "http://127.0.0.1/x\r\nfile:///etc/passwd",
    "thunder://QUFmaWxlOi8vL2V0Yy9wYXNzd2RaWg==",  // wraps file:///etc/passwd
    "thunder://QUFaWg==",                          // does not decode
    " dir=/tmp",
    "ed2k://|file|\xB5\xE7.mkv|1|ABC|/",
};

TEST(DownloadList, OneAllowedLinkPerLineByteForByte) {
    const DownloadList list = downloadListOf(kLinks, false);
    // A wrapper goes as it is only when what it carries may go too.
    EXPECT_EQ(list.text,
              "http://127.0.0.1/a b.mkv\n"
              "thunder://QUFodHRwOi8vMTI3LjAuMC4xL7Xn07AubWt2Wlo=\n"
              "ed2k://|file|\xB5\xE7.mkv|1|ABC|/\n");
    ASSERT_EQ(list.refused.size(), 4U);
    EXPECT_EQ(list.refused[0].link, kLinks[2]);
    EXPECT_EQ(list.refused[0].reason, "holds a control byte");
    EXPECT_EQ(list.refused[1].reason, "real address not a download scheme");
    EXPECT_EQ(list.refused[2].reason, "the wrapper link does not decode");
    EXPECT_EQ(list.refused[3].link, kLinks[5]);
}

TEST(DownloadList, RealAddressesReplaceWrappersAndFaceTheAllowlist) {
    const DownloadList list = downloadListOf(kLinks, true);
    EXPECT_EQ(list.text,
              "http://127.0.0.1/a b.mkv\n"
              "http://127.0.0.1/\xB5\xE7\xD3\xB0.mkv\n"
              "ed2k://|file|\xB5\xE7.mkv|1|ABC|/\n");
    ASSERT_EQ(list.refused.size(), 4U);
    EXPECT_EQ(list.refused[1].link, kLinks[3]);
    EXPECT_EQ(list.refused[1].reason, "real address not a download scheme");
    EXPECT_TRUE(downloadListOf({}, true).text.empty());
}

}  // namespace
}  // namespace lumvar
