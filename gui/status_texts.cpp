#include "gui/status_texts.h"

#include "core/text/gbk_literals.h"
#include "gui/ui_text.h"
#include "core/text/text_ops.h"

namespace lumvar {

std::string countStatusText(int count, bool pageCut) {
    std::string text =
        concatText(translated(gbk::kCountTextHead), numberToText(count), translated(gbk::kCountTextTail));
    if (pageCut) text += translated(gbk::kPageCutNote);
    return text;
}

std::string filteredCountStatusText(int shown, int listed) {
    return concatText(translated(gbk::kFilteredHead), numberToText(shown), translated(gbk::kFilteredMiddle),
                      numberToText(listed), translated(gbk::kFilteredTail));
}

std::string nothingFoundStatusText(bool pageCut) {
    std::string text = translated(gbk::kNothingFoundText);
    if (pageCut) text += translated(gbk::kPageCutNote);
    return text;
}

std::string emptySearchStatusText(const site::EmptySearchReason& reason, bool pageCut) {
    switch (reason.kind) {
        case site::EmptySearch::MarkerMissing:
            // The marker's name is the definition file's word for it (ASCII).
            return concatText(translated(gbk::kMarkerMissingHead), reason.marker,
                              translated(gbk::kMarkerMissingTail));
        case site::EmptySearch::Challenge: return translated(gbk::kChallengePageText);
        case site::EmptySearch::WrongEncoding: return translated(gbk::kWrongEncodingText);
        case site::EmptySearch::Listed:
        case site::EmptySearch::NothingFound:
        case site::EmptySearch::RequestFailed: break;
    }
    return nothingFoundStatusText(pageCut);
}

std::string failureStatusText(const RequestOutcome& request, bool earlierRowsShown) {
    std::string text;
    switch (request.reply) {
        case net::ReplyKind::HttpError:
            text = concatText(translated(gbk::kHttpErrorHead), numberToText(request.status),
                              translated(gbk::kHttpErrorTail));
            break;
        case net::ReplyKind::InvalidAddress:
            // Nothing was sent: the network is not to blame, the address is.
            text = translated(gbk::kInvalidAddressText);
            break;
        case net::ReplyKind::NoReply:
        case net::ReplyKind::TimedOut:
        case net::ReplyKind::Page: text = translated(gbk::kSiteUnreachableText); break;
    }
    if (earlierRowsShown) text += translated(gbk::kEarlierRowsNote);
    return text;
}

namespace {

std::string_view reasonText(net::Failure failure) {
    switch (failure) {
        case net::Failure::Refused: return gbk::kRefusedReason;
        case net::Failure::HostNotFound: return gbk::kHostNotFoundReason;
        case net::Failure::TimedOut: return gbk::kTimedOutReason;
        case net::Failure::Tls: return gbk::kTlsReason;
        case net::Failure::Proxy: return gbk::kProxyReason;
        case net::Failure::BrokeOff: return gbk::kBrokeOffReason;
        case net::Failure::Redirects: return gbk::kRedirectsReason;
        case net::Failure::None:
        case net::Failure::Other: break;
    }
    return gbk::kOtherReason;
}

void appendLine(std::string& text, std::string_view label, std::string_view part) {
    if (part.empty()) return;
    if (!text.empty()) text += '\n';
    text += label;
    text += part;
}

}  // namespace

std::string failureTooltipText(const RequestOutcome& request) {
    std::string reason;
    std::string_view detail = request.detail;
    switch (request.reply) {
        case net::ReplyKind::Page: return {};
        case net::ReplyKind::HttpError:
            reason = concatText(translated(gbk::kHttpErrorReason), numberToText(request.status));
            break;
        case net::ReplyKind::InvalidAddress:
            // Nothing was tried: the short reason names the address itself.
            reason = translated(gbk::kInvalidAddressReason);
            detail = request.error;
            break;
        case net::ReplyKind::TimedOut: reason = translated(gbk::kTimedOutReason); break;
        case net::ReplyKind::NoReply: reason = translated(reasonText(request.failure)); break;
    }
    std::string text;
    appendLine(text, translated(gbk::kReasonLabel), reason);
    appendLine(text, translated(gbk::kAddressLabel), request.tried);
    appendLine(text, translated(gbk::kDetailLabel), detail);
    return text;
}

}  // namespace lumvar
