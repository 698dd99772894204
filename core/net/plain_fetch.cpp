#include "core/net/plain_fetch.h"

namespace lumvar::net {

text::Bytes fetchUrlBytes(Session& session, std::string_view address) {
    return session.fetchFile(address).body;
}

}  // namespace lumvar::net
