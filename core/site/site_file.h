// A site definition file (TOML, schema 1; every key in docs/sites.md) read and
// checked into a SiteDefinition. No Qt.
//
// The file is UTF-8 (TOML's own rule). Markers and texts come out as GBK bytes
// (the core's texts), `name` stays UTF-8. Every diagnostic names its place as
// FILE:LINE:COL (1-based; a missing key is placed at the table that lacks it,
// a TOML syntax error where the parser stopped).
//
// Errors: a TOML syntax error, an unknown key (a typo), a missing required
// key, a value of the wrong type, an unknown schema version, a bad id,
// encoding, method or address, an empty marker, a marker or text that the
// site's encoding or GBK cannot hold, "{keyword}" not exactly once in the
// search address and body together, a body with GET. Warnings: a marker whose
// first GBK byte can also be the second byte of a two-byte GBK character (it
// can be missed, or found inside a character, in GBK text).
//
// A file with any error gives no definition at all, never a part of one;
// warnings leave the definition. Diagnostics come in the order of their
// places; a syntax error is the only one then.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/site/site_definition.h"

namespace lumvar::site {

enum class Severity { Error, Warning };

struct SiteDiagnostic {
    Severity severity = Severity::Error;
    std::string file;  // empty: a problem with no place in a file (text() says no place)
    std::size_t line = 1;
    std::size_t column = 1;
    std::string message;  // UTF-8; quotes the file's own text where it helps

    // "FILE:LINE:COL: error: MESSAGE" (or "warning:"); "error: MESSAGE"
    // without a file.
    [[nodiscard]] std::string text() const;

    friend bool operator==(const SiteDiagnostic&, const SiteDiagnostic&) = default;
};

struct LoadedSite {
    std::optional<SiteDefinition> site;  // set exactly when no diagnostic is an error
    std::vector<SiteDiagnostic> diagnostics;

    // The first error; nullptr when there is none.
    [[nodiscard]] const SiteDiagnostic* firstError() const;
};

// The newest (and only) schema version this build reads.
inline constexpr int kSiteSchema = 1;

// Reads `text` as the definition file named `fileName` (used in the
// diagnostics and as the definition's `source`).
[[nodiscard]] LoadedSite parseSiteText(std::string_view text, std::string_view fileName);

// Reads the file at `path`; a file that cannot be read gives one error placed
// at 1:1.
[[nodiscard]] LoadedSite loadSiteFile(const std::string& path);

}  // namespace lumvar::site
