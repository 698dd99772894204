#include "core/site/request_outcome.h"

namespace lumvar {

RequestOutcome outcomeOf(net::Reply& reply) {
    RequestOutcome outcome{reply.kind, reply.status, {}};
    if (outcome.failed()) outcome.error = std::move(reply.error);
    return outcome;
}

}  // namespace lumvar
