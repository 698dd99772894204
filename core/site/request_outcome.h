// What became of a flow's request, in the terms the status line and the
// command line report it: a page, or one of the failures of net/request.h.
// No Qt.
#pragma once

#include <string>

#include "core/net/request.h"

namespace lumvar {

struct RequestOutcome {
    net::ReplyKind reply = net::ReplyKind::NoReply;
    int status = 0;     // the HTTP status; 0 when no reply arrived
    std::string error;  // the request's short English reason when it failed

    [[nodiscard]] bool failed() const { return reply != net::ReplyKind::Page; }
};

// The outcome of `reply` (its error text moved out).
[[nodiscard]] RequestOutcome outcomeOf(net::Reply& reply);

}  // namespace lumvar
