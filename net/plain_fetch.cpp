#include "net/plain_fetch.h"

#include "net/request.h"

namespace lumvar {

Bytes fetchUrlBytes(std::string_view address) { return net::fetchFile(address).body; }

}  // namespace lumvar
