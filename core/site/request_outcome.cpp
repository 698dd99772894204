/*
 * Turns a network reply into the outcome a flow reports, leaving the body in the reply for the
 * caller.
 */
#include "core/site/request_outcome.h"

namespace lumvar::site {

RequestOutcome outcomeOf(net::Reply& reply) {
    RequestOutcome outcome;
    outcome.reply = reply.kind;
    outcome.status = reply.status;
    // failed() reads the reply kind, so that is set first.
    if (outcome.failed()) {
        outcome.error = std::move(reply.error);
        outcome.failure = reply.failure;
        outcome.detail = std::move(reply.detail);
        outcome.tried = std::move(reply.tried);
    } else if (!reply.bodyComplete) {
        outcome.pageCut = true;
        outcome.error = std::move(reply.error);  // "body over the size limit", "body broke off"
    }
    return outcome;
}

}  // namespace lumvar::site
