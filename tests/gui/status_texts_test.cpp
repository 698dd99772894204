// The final status texts both windows end with.
#include "gui/status_texts.h"

#include <gtest/gtest.h>

#include "core/text/gbk_literals.h"
#include "core/text/text_ops.h"

namespace lumvar {
namespace {

TEST(StatusTexts, CountAndFailureTexts) {
    const auto failure = [](net::ReplyKind reply, int status, bool earlier) {
        return failureStatusText({reply, status, "reason"}, earlier);
    };
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"count", countStatusText(12), concatText(gbk::kCountTextHead, "12", gbk::kCountTextTail)},
        {"no reply", failure(net::ReplyKind::NoReply, 0, false), std::string(gbk::kSiteUnreachableText)},
        {"timed out, earlier rows", failure(net::ReplyKind::TimedOut, 0, true),
         concatText(gbk::kSiteUnreachableText, gbk::kEarlierRowsNote)},
        {"invalid address", failure(net::ReplyKind::InvalidAddress, 0, false),
         std::string(gbk::kInvalidAddressText)},
        {"HTTP error", failure(net::ReplyKind::HttpError, 503, false),
         concatText(gbk::kHttpErrorHead, "503", gbk::kHttpErrorTail)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

}  // namespace
}  // namespace lumvar
