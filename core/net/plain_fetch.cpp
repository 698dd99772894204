#include "core/net/plain_fetch.h"

#include "core/net/request.h"

namespace lumvar::net {

Bytes fetchUrlBytes(std::string_view address) { return net::fetchFile(address).body; }

}  // namespace lumvar::net
