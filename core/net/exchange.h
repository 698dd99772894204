// One exchange from parts already worked out: the step shared by the request
// API (net/request.h) and the request routine and the plain fetch over it (sendHttpRequest,
// fetchUrlBytes). Internal to net/.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/net/request.h"
#include "core/net/request_rules.h"
#include "core/net/url_parts.h"

namespace lumvar::net::detail {

struct Exchange {
    std::string_view address;  // as given, for messages only
    AddressParts parts;
    WireShape shape;
    std::string_view headerBlock;          // complete, as it goes on the wire
    std::optional<std::string_view> body;  // nullopt: no body at all
    std::string_view agent;
    const Transport* transport = nullptr;
};

struct Performed {
    Reply reply;
    bool sent = false;  // false: refused before sending, or the host has no address
};

[[nodiscard]] Performed perform(const Exchange& exchange);

// A reply refused before anything was sent, quoting an excerpt of the address.
[[nodiscard]] Reply invalidAddress(std::string_view address, std::string_view why);

}  // namespace lumvar::net::detail
