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
        {"count of a cut page", countStatusText(12, true),
         concatText(gbk::kCountTextHead, "12", gbk::kCountTextTail, gbk::kPageCutNote)},
        {"nothing found", nothingFoundStatusText(), std::string(gbk::kNothingFoundText)},
        {"nothing found on a cut page", nothingFoundStatusText(true),
         concatText(gbk::kNothingFoundText, gbk::kPageCutNote)},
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

// The tooltip says why and where; the status text itself stays the same for
// every way of getting no reply.
TEST(StatusTexts, FailureTooltipSaysWhyAndWhere) {
    const auto outcome = [](net::ReplyKind reply, int status, net::Failure failure, std::string detail,
                            std::string tried) {
        RequestOutcome request;
        request.reply = reply;
        request.status = status;
        request.error = "short reason";
        request.failure = failure;
        request.detail = std::move(detail);
        request.tried = std::move(tried);
        return request;
    };
    const std::string address = "http://127.0.0.1:1/s?k=x";
    const auto lines = [&](std::string_view reason, std::string_view detail) {
        return concatText(gbk::kReasonLabel, reason, "\n", gbk::kAddressLabel, address, "\n",
                          gbk::kDetailLabel, detail);
    };
    struct Case {
        const char* name;
        RequestOutcome request;
        std::string expected;
    } cases[] = {
        {"refused", outcome(net::ReplyKind::NoReply, 0, net::Failure::Refused, "Failed to connect", address),
         lines(gbk::kRefusedReason, "Failed to connect")},
        {"host not found",
         outcome(net::ReplyKind::NoReply, 0, net::Failure::HostNotFound, "Could not resolve", address),
         lines(gbk::kHostNotFoundReason, "Could not resolve")},
        {"timed out",
         outcome(net::ReplyKind::TimedOut, 0, net::Failure::TimedOut, "Operation timed out", address),
         lines(gbk::kTimedOutReason, "Operation timed out")},
        {"TLS", outcome(net::ReplyKind::NoReply, 0, net::Failure::Tls, "handshake", address),
         lines(gbk::kTlsReason, "handshake")},
        {"proxy", outcome(net::ReplyKind::NoReply, 0, net::Failure::Proxy, "proxy", address),
         lines(gbk::kProxyReason, "proxy")},
        {"HTTP error, no detail", outcome(net::ReplyKind::HttpError, 404, net::Failure::None, "", address),
         concatText(gbk::kReasonLabel, gbk::kHttpErrorReason, "404", "\n", gbk::kAddressLabel, address)},
        {"invalid address: the short reason",
         outcome(net::ReplyKind::InvalidAddress, 0, net::Failure::None, "", ""),
         concatText(gbk::kReasonLabel, gbk::kInvalidAddressReason, "\n", gbk::kDetailLabel, "short reason")},
        {"a page has none", outcome(net::ReplyKind::Page, 200, net::Failure::None, "", ""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureTooltipText(c.request), c.expected);
        // The status line itself keeps its texts.
        if (c.request.reply == net::ReplyKind::NoReply) {
            EXPECT_EQ(failureStatusText(c.request, false), gbk::kSiteUnreachableText);
        }
    }
}

}  // namespace
}  // namespace lumvar
