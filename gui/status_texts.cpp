#include "gui/status_texts.h"

#include "core/text/gbk_literals.h"
#include "gui/ui_text.h"
#include "core/text/text_ops.h"

namespace lumvar {

std::string countStatusText(int count) {
    return concatText(translated(gbk::kCountTextHead), numberToText(count), translated(gbk::kCountTextTail));
}

std::string failureStatusText(const RequestOutcome& request, bool earlierRowsShown) {
    std::string text;
    switch (request.reply) {
    case net::ReplyKind::HttpError:
        text = concatText(translated(gbk::kHttpErrorHead), numberToText(request.status), translated(gbk::kHttpErrorTail));
        break;
    case net::ReplyKind::InvalidAddress:
        // Nothing was sent: the network is not to blame, the address is.
        text = translated(gbk::kInvalidAddressText);
        break;
    case net::ReplyKind::NoReply:
    case net::ReplyKind::TimedOut:
    case net::ReplyKind::Page:
        text = translated(gbk::kSiteUnreachableText);
        break;
    }
    if (earlierRowsShown) text += translated(gbk::kEarlierRowsNote);
    return text;
}

}  // namespace lumvar
