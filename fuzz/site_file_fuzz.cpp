// Site definition files on any bytes: the reader never crashes, gives a
// definition exactly when no diagnostic is an error, places every diagnostic
// inside the text, and a definition it gives keeps the promises of
// site_file.h (markers not empty, {keyword} once, a body only with POST, good
// id and addresses); read again, the same text gives the same result.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/site/site_file.h"
#include "fuzz/models.h"

using namespace lumvar;
using namespace lumvar::site;

namespace {

// The search resumes one byte past each hit, so overlapping matches count too: "aa" is found twice
// in "aaa".
std::size_t countOf(std::string_view text, std::string_view piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

void checkDefinition(const SiteDefinition& site) {
    LUMVAR_FUZZ_CHECK(site.schema == kSiteSchema);
    LUMVAR_FUZZ_CHECK(!site.id.empty());
    LUMVAR_FUZZ_CHECK(std::all_of(site.id.begin(), site.id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    }));
    LUMVAR_FUZZ_CHECK(!site.name.empty());
    LUMVAR_FUZZ_CHECK(!site.addresses.empty());
    for (const auto* list : {&site.addresses, &site.oldAddresses}) {
        for (const std::string& address : *list) {
            LUMVAR_FUZZ_CHECK(address.starts_with("http://") || address.starts_with("https://"));
            const std::string_view rest = std::string_view(address).substr(address.find("//") + 2);
            LUMVAR_FUZZ_CHECK(!rest.empty() && rest.find('/') == std::string_view::npos);
        }
    }
    // The counts are added, so the placeholder may sit in the address or in the body, but one in
    // each gives 2 and fails.
    LUMVAR_FUZZ_CHECK(countOf(site.search.address, "{keyword}") + countOf(site.search.body, "{keyword}") ==
                      1);
    LUMVAR_FUZZ_CHECK(site.search.method == Method::Post || site.search.body.empty());
    // A std::string can carry a NUL in its middle, so emptiness alone is not enough to test.
    auto marker = [](const std::string& text) {
        LUMVAR_FUZZ_CHECK(!text.empty() && text.find('\0') == std::string::npos);
    };
    for (const Between* between :
         {&site.results.region, &site.links.block, &site.links.title, &site.links.link}) {
        marker(between->start);
        marker(between->end);
    }
    for (const Between& field : site.results.fields) {
        marker(field.start);
        marker(field.end);
    }
    marker(site.results.entryEnd);
    for (const std::string& challenge : site.challengeMarkers) marker(challenge);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LoadedSite loaded = parseSiteText(text, "f.toml");
    LUMVAR_FUZZ_CHECK(loaded.site.has_value() == (loaded.firstError() == nullptr));
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const SiteDiagnostic& diagnostic : loaded.diagnostics) {
        LUMVAR_FUZZ_CHECK(diagnostic.file == "f.toml");
        LUMVAR_FUZZ_CHECK(diagnostic.line >= 1 && diagnostic.line <= lines + 1);
        LUMVAR_FUZZ_CHECK(diagnostic.column >= 1);
        LUMVAR_FUZZ_CHECK(!diagnostic.message.empty());
        LUMVAR_FUZZ_CHECK(diagnostic.text().starts_with("f.toml:"));
    }
    if (loaded.site) {
        checkDefinition(*loaded.site);
        LUMVAR_FUZZ_CHECK(loaded.site->source == "f.toml");
    }
    // The second reading catches state left over from the first. Refused texts are compared as
    // well: two empty optionals are equal, so the diagnostics then decide.
    const LoadedSite again = parseSiteText(text, "f.toml");
    LUMVAR_FUZZ_CHECK(again.site == loaded.site && again.diagnostics == loaded.diagnostics);
    return 0;
}
