// The final status texts both windows end with.
#include "gui/status_texts.h"

#include <gtest/gtest.h>

#include "core/text/gbk_literals.h"
#include "core/text/text_ops.h"

namespace lumvar::gui {
namespace {

// Checks the wording shown for a finished request against the same wording joined by hand from the
// GBK pieces, so a changed order, a lost piece or an extra one shows as a difference. Both tests
// are tables: a row pairs a name with an input or a built text and what is expected, and a loop
// compares them. The first covers the status line, the second the tooltip built from a request
// outcome, where it also checks that the status line does not vary with the cause.
TEST(StatusTexts, CountAndFailureTexts) {
    // No row adds "reason" to its expected text, so a status text that let the error string
    // through would fail here.
    const auto failure = [](net::ReplyKind reply, int status, bool earlier) {
        return failureStatusText({reply, status, "reason"}, earlier);
    };
    // The texts are built while the table is filled, before the loop starts; only the comparison
    // runs under the row's name.
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"count", countStatusText(12),
         text::concatText(text::gbk::kCountTextHead, "12", text::gbk::kCountTextTail)},
        {"count of a cut page", countStatusText(12, true),
         text::concatText(text::gbk::kCountTextHead, "12", text::gbk::kCountTextTail,
                          text::gbk::kPageCutNote)},
        {"nothing found", nothingFoundStatusText(), std::string(text::gbk::kNothingFoundText)},
        {"nothing found on a cut page", nothingFoundStatusText(true),
         text::concatText(text::gbk::kNothingFoundText, text::gbk::kPageCutNote)},
        {"no reply", failure(net::ReplyKind::NoReply, 0, false),
         std::string(text::gbk::kSiteUnreachableText)},
        {"timed out, earlier rows", failure(net::ReplyKind::TimedOut, 0, true),
         text::concatText(text::gbk::kSiteUnreachableText, text::gbk::kEarlierRowsNote)},
        {"invalid address", failure(net::ReplyKind::InvalidAddress, 0, false),
         std::string(text::gbk::kInvalidAddressText)},
        {"HTTP error", failure(net::ReplyKind::HttpError, 503, false),
         text::concatText(text::gbk::kHttpErrorHead, "503", text::gbk::kHttpErrorTail)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

// The tooltip says why and where; the status text itself stays the same for
// every way of getting no reply.
TEST(StatusTexts, FailureTooltipSaysWhyAndWhere) {
    // The error is "short reason" in every row, so a row shows whether the tooltip used it or the
    // longer detail.
    const auto outcome = [](net::ReplyKind reply, int status, net::Failure failure, std::string detail,
                            std::string tried) {
        site::RequestOutcome request;
        request.reply = reply;
        request.status = status;
        request.error = "short reason";
        request.failure = failure;
        request.detail = std::move(detail);
        request.tried = std::move(tried);
        return request;
    };
    const std::string address = "http://127.0.0.1:1/s?k=x";
    // Joins the full three-line form, with no newline at the end. Rows lacking a part spell out
    // their own: the 404 has an empty detail and expects no detail line, while the invalid address
    // has no tried address and expects "short reason" as its detail.
    const auto lines = [&](std::string_view reason, std::string_view detail) {
        return text::concatText(text::gbk::kReasonLabel, reason, "\n", text::gbk::kAddressLabel, address,
                                "\n", text::gbk::kDetailLabel, detail);
    };
    // Rows keep the request itself, because the loop needs it for the tooltip and again for the
    // status text.
    struct Case {
        const char* name;
        site::RequestOutcome request;
        std::string expected;
    } cases[] = {
        {"refused", outcome(net::ReplyKind::NoReply, 0, net::Failure::Refused, "Failed to connect", address),
         lines(text::gbk::kRefusedReason, "Failed to connect")},
        {"host not found",
         outcome(net::ReplyKind::NoReply, 0, net::Failure::HostNotFound, "Could not resolve", address),
         lines(text::gbk::kHostNotFoundReason, "Could not resolve")},
        {"timed out",
         outcome(net::ReplyKind::TimedOut, 0, net::Failure::TimedOut, "Operation timed out", address),
         lines(text::gbk::kTimedOutReason, "Operation timed out")},
        {"TLS", outcome(net::ReplyKind::NoReply, 0, net::Failure::Tls, "handshake", address),
         lines(text::gbk::kTlsReason, "handshake")},
        {"proxy", outcome(net::ReplyKind::NoReply, 0, net::Failure::Proxy, "proxy", address),
         lines(text::gbk::kProxyReason, "proxy")},
        {"HTTP error, no detail", outcome(net::ReplyKind::HttpError, 404, net::Failure::None, "", address),
         text::concatText(text::gbk::kReasonLabel, text::gbk::kHttpErrorReason, "404", "\n",
                          text::gbk::kAddressLabel, address)},
        {"invalid address: the short reason",
         outcome(net::ReplyKind::InvalidAddress, 0, net::Failure::None, "", ""),
         text::concatText(text::gbk::kReasonLabel, text::gbk::kInvalidAddressReason, "\n",
                          text::gbk::kDetailLabel, "short reason")},
        {"a page has none", outcome(net::ReplyKind::Page, 200, net::Failure::None, "", ""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureTooltipText(c.request), c.expected);
        // The status line itself keeps its texts.
        if (c.request.reply == net::ReplyKind::NoReply) {
            // Reached by the refused, host not found, TLS and proxy rows: four causes, one status
            // text. The timed-out row has its own reply kind and is not compared here.
            EXPECT_EQ(failureStatusText(c.request, false), text::gbk::kSiteUnreachableText);
        }
    }
}

}  // namespace
}  // namespace lumvar::gui
