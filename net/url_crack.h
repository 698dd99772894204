// Taking an absolute address apart for the plain fetch.
//
// The address has the form scheme "://" [user [":" password] "@"] host
// [":" port] [object]; the scheme is compared and returned in lower case, the
// other parts keep their bytes (nothing is percent-decoded or -encoded). A
// fragment ("#" and after) is dropped. The object is "/" when the address has
// none and always begins with "/"; "." and ".." path segments are resolved
// (the query is left alone). The port is the one the address names, else 80
// for "http", 443 for "https" and 0 for any other scheme.
//
// nullopt when there is no "://", the scheme is not letters (then letters,
// digits, "+", "-", "."), the host is empty, the port is not 1 to 5 digits up
// to 65535, or a part is too long: host over 255 bytes, user name or password
// over 128, object over 8192.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumvar::net {

struct UrlComponents {
    std::string scheme;
    std::string host;
    int port = 0;
    std::string userName;
    std::string password;
    std::string object;
};

[[nodiscard]] std::optional<UrlComponents> crackUrl(std::string_view address);

}  // namespace lumvar::net
