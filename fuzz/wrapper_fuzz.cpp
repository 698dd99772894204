// Real addresses of wrapper links on any input: the decoder against the
// byte-by-byte model, and what the download list and the allowlist make of
// the result.
#include <cstdint>
#include <string>

#include "fuzz/models.h"
#include "fuzz/wrapper_model.h"
#include "core/handoff/link_export.h"
#include "core/handoff/link_handoff.h"
#include "core/handoff/real_address.h"

using namespace lumvar;
using namespace lumvar::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string link(reinterpret_cast<const char*>(data), size);
    const handoff::RealAddress real = handoff::realAddressOf(link);

    std::string expected;
    const int kind = modelRealAddress(link, expected);
    LUMVAR_FUZZ_CHECK(static_cast<int>(real.kind) == kind);
    LUMVAR_FUZZ_CHECK(real.address == expected);
    LUMVAR_FUZZ_CHECK(handoff::isWrapperLink(link) == (kind != 0));
    if (real.kind == handoff::RealAddress::Kind::Decoded) {
        LUMVAR_FUZZ_CHECK(!handoff::isWrapperLink(real.address));
        LUMVAR_FUZZ_CHECK(real.address.size() <= handoff::kMaxRealAddressBytes);
    }

    // A download list never holds a line break it was not asked to write.
    const handoff::DownloadList list = handoff::downloadListOf({link}, handoff::ListedAddress::Real);
    const bool written = !list.text.empty();
    LUMVAR_FUZZ_CHECK(written != (list.refused.size() == 1));
    if (written) {
        LUMVAR_FUZZ_CHECK(list.text.find('\n') == list.text.size() - 1);
        LUMVAR_FUZZ_CHECK(handoff::isHandOffSafe(list.text.substr(0, list.text.size() - 1)));
    }
    return 0;
}
