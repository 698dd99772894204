#include "core/handoff/link_export.h"

#include "core/handoff/link_handoff.h"
#include "core/handoff/real_address.h"

namespace lumvar {

DownloadList downloadListOf(const std::vector<std::string>& links, bool realAddresses) {
    DownloadList list;
    for (const std::string& link : links) {
        std::string line = link;
        std::string_view reason = handOffRefusal(link);
        if (reason.empty() && realAddresses) {
            RealAddress real = realAddressOf(link);
            if (real.kind == RealAddress::Kind::Decoded) {
                reason = handOffRefusal(real.address);
                line = std::move(real.address);
            }
        }
        if (!reason.empty()) {
            list.refused.push_back({link, std::string(reason)});
            continue;
        }
        list.text += line;
        list.text += '\n';
    }
    return list;
}

}  // namespace lumvar
