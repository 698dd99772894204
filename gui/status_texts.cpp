/*
 * Builds each sentence from GBK constants that are translated one by one, with numbers and names
 * spliced in between. A search that listed nothing goes through emptySearchStatusText, which falls
 * back to nothingFoundStatusText; a failed request gets a short sentence from failureStatusText
 * and a fuller explanation from failureTooltipText, both chosen by the same reply kind. Nothing is
 * stored here, but the result follows the language in force at the call, so a text already built
 * keeps its old language.
 */
#include "gui/status_texts.h"

#include "core/text/gbk_literals.h"
#include "gui/ui_text.h"
#include "core/text/text_ops.h"

namespace lumvar::gui {

std::string countStatusText(int count, bool pageCut) {
    std::string text = text::concatText(translated(text::gbk::kCountTextHead), text::numberToText(count),
                                        translated(text::gbk::kCountTextTail));
    // Joined with nothing in between, so any gap before the note has to come from the constants.
    if (pageCut) text += translated(text::gbk::kPageCutNote);
    return text;
}

// With 3 shown of 40 listed, "3" lands between head and middle and "40" between middle and tail; a
// translation can reword the pieces but not swap the numbers.
std::string filteredCountStatusText(int shown, int listed) {
    return text::concatText(translated(text::gbk::kFilteredHead), text::numberToText(shown),
                            translated(text::gbk::kFilteredMiddle), text::numberToText(listed),
                            translated(text::gbk::kFilteredTail));
}

std::string nothingFoundStatusText(bool pageCut) {
    std::string text = translated(text::gbk::kNothingFoundText);
    if (pageCut) text += translated(text::gbk::kPageCutNote);
    return text;
}

std::string emptySearchStatusText(const site::EmptySearchReason& reason, bool pageCut) {
    // These three reasons return at once and drop the page-cut note; only the fallback below the
    // switch passes `pageCut` on.
    switch (reason.kind) {
        case site::EmptySearch::MarkerMissing:
            // The marker's name is the definition file's word for it (ASCII).
            return text::concatText(translated(text::gbk::kMarkerMissingHead), reason.marker,
                                    translated(text::gbk::kMarkerMissingTail));
        case site::EmptySearch::Challenge: return translated(text::gbk::kChallengePageText);
        case site::EmptySearch::WrongEncoding: return translated(text::gbk::kWrongEncodingText);
        case site::EmptySearch::Listed:
        case site::EmptySearch::NothingFound:
        case site::EmptySearch::RequestFailed: break;
    }
    return nothingFoundStatusText(pageCut);
}

std::string failureStatusText(const site::RequestOutcome& request, bool earlierRowsShown) {
    std::string text;
    switch (request.reply) {
        case net::ReplyKind::HttpError:
            text = text::concatText(translated(text::gbk::kHttpErrorHead), text::numberToText(request.status),
                                    translated(text::gbk::kHttpErrorTail));
            break;
        case net::ReplyKind::InvalidAddress:
            // Nothing was sent: the network is not to blame, the address is.
            text = translated(text::gbk::kInvalidAddressText);
            break;
        case net::ReplyKind::NoReply:
        case net::ReplyKind::TimedOut:
        // A page that did arrive would also be called unreachable here, so callers must have
        // checked that the request failed.
        case net::ReplyKind::Page: text = translated(text::gbk::kSiteUnreachableText); break;
    }
    if (earlierRowsShown) text += translated(text::gbk::kEarlierRowsNote);
    return text;
}

namespace {

// Hands back the constant untranslated, because translated() finds a text by its GBK bytes; the
// caller translates it.
std::string_view reasonText(net::Failure failure) {
    switch (failure) {
        case net::Failure::Refused: return text::gbk::kRefusedReason;
        case net::Failure::HostNotFound: return text::gbk::kHostNotFoundReason;
        case net::Failure::TimedOut: return text::gbk::kTimedOutReason;
        case net::Failure::Tls: return text::gbk::kTlsReason;
        case net::Failure::Proxy: return text::gbk::kProxyReason;
        case net::Failure::BrokeOff: return text::gbk::kBrokeOffReason;
        case net::Failure::Redirects: return text::gbk::kRedirectsReason;
        case net::Failure::None:
        case net::Failure::Other: break;
    }
    return text::gbk::kOtherReason;
}

// The line break goes before a line, and only when one is already there, so a skipped part leaves
// neither a blank line nor a trailing break: reason and detail without an address give exactly two
// lines.
void appendLine(std::string& text, std::string_view label, std::string_view part) {
    if (part.empty()) return;
    if (!text.empty()) text += '\n';
    text += label;
    text += part;
}

}  // namespace

std::string failureTooltipText(const site::RequestOutcome& request) {
    std::string reason;
    // A view into `request`, switched to its `error` text for an invalid address; it is copied
    // into the result before returning.
    std::string_view detail = request.detail;
    switch (request.reply) {
        case net::ReplyKind::Page: return {};
        case net::ReplyKind::HttpError:
            reason =
                text::concatText(translated(text::gbk::kHttpErrorReason), text::numberToText(request.status));
            break;
        case net::ReplyKind::InvalidAddress:
            // Nothing was tried: the short reason names the address itself.
            reason = translated(text::gbk::kInvalidAddressReason);
            detail = request.error;
            break;
        case net::ReplyKind::TimedOut: reason = translated(text::gbk::kTimedOutReason); break;
        case net::ReplyKind::NoReply: reason = translated(reasonText(request.failure)); break;
    }
    std::string text;
    appendLine(text, translated(text::gbk::kReasonLabel), reason);
    appendLine(text, translated(text::gbk::kAddressLabel), request.tried);
    appendLine(text, translated(text::gbk::kDetailLabel), detail);
    return text;
}

}  // namespace lumvar::gui
