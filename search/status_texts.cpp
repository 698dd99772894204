/*
 * Builds the texts for the status line: the result count, or a failure that gives the HTTP status
 * for an HttpError reply and otherwise says the site is unreachable.
 */
#include "search/status_texts.h"

#include "text/gbk_literals.h"
#include "text/text_ops.h"

namespace lumvar {

std::string countStatusText(int count) {
    return concatText(gbk::kCountTextHead, numberToText(count), gbk::kCountTextTail);
}

std::string failureStatusText(const RequestOutcome& request, bool earlierRowsShown) {
    std::string text = request.reply == net::ReplyKind::HttpError
                           ? concatText(gbk::kHttpErrorHead, numberToText(request.status), gbk::kHttpErrorTail)
                           : std::string(gbk::kSiteUnreachableText);
    if (earlierRowsShown) text += gbk::kEarlierRowsNote;
    return text;
}

}  // namespace lumvar
