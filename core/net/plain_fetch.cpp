#include "core/net/plain_fetch.h"

namespace lumvar {

Bytes fetchUrlBytes(net::Session& session, std::string_view address) {
    return session.fetchFile(address).body;
}

}  // namespace lumvar
