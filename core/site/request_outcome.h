// What became of a flow's request, in the terms the status line and the
// command line report it: a page, or one of the failures of net/request.h,
// with why it failed and where. No Qt.
#pragma once

#include <string>

#include "core/net/request.h"

namespace lumvar::site {

struct RequestOutcome {
    net::ReplyKind reply = net::ReplyKind::NoReply;
    int status = 0;     // the HTTP status; 0 when no reply arrived
    std::string error;  // the request's short English reason when it failed or the page was cut
    // A page whose body broke off or was cut at the size cap: what was
    // scraped from it may lack rows.
    bool pageCut = false;
    net::Failure failure = net::Failure::None;  // why, when it failed
    std::string detail{};                       // libcurl's words, when it failed
    std::string tried{};                        // the address tried, when it failed

    [[nodiscard]] bool failed() const { return reply != net::ReplyKind::Page; }
};

// The outcome of `reply` (its error texts moved out).
[[nodiscard]] RequestOutcome outcomeOf(net::Reply& reply);

}  // namespace lumvar::site
