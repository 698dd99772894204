// Checks of single setting values, and the short quotations messages use.
// No Qt. Each check gives nothing for a good value and the reason otherwise;
// reasons quote no part of the value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumvar::settings {

// HOST[:PORT]: HOST is letters, digits, '-', '.', '_' or an IPv6 literal in
// brackets ([::1]); PORT is 1-65535. No scheme, user, path or control bytes.
[[nodiscard]] std::optional<std::string> hostProblem(std::string_view hostPort);

// [SCHEME://][USER[:PASSWORD]@]HOST[:PORT][/], SCHEME one of http, https,
// socks4, socks4a, socks5, socks5h.
[[nodiscard]] std::optional<std::string> proxyProblem(std::string_view url);

// http:// or https://, HOST[:PORT], then an optional path of visible ASCII.
[[nodiscard]] std::optional<std::string> rpcAddressProblem(std::string_view url);

// Whole seconds, 1 to 86400.
[[nodiscard]] std::optional<long> parseSeconds(std::string_view text);

// Whole bytes, 1024 to 1 GiB.
[[nodiscard]] std::optional<std::size_t> parsePageSizeLimit(std::string_view text);

// True when `url` holds a password ("user:password@" before its host, as
// net::maskedAddress reads it).
[[nodiscard]] bool holdsPassword(std::string_view url);

}  // namespace lumvar::settings
