// Address parts: the server name, port and object that a request names.
//
// Addresses are GBK texts in "http://" or "https://" form; an address without a
// scheme counts as "http". Nothing is validated and nothing fails: any text
// gives some result, and an unusable one only makes the later connection fail
// (or, for the request API, is refused as an invalid address).
//
// splitAddress takes an address apart once, into every part a request needs;
// hostOfUrl (without labelCount or rootDomain), portOfUrl and pathOfUrl are
// its parts, so the request and these functions cannot disagree.
//
// hostOfUrl gives the host in lower case. By default it is the text between the
// scheme marker and the next "/", so a query that follows the host directly
// stays in it ("http://x.y?q=1" gives "x.y?q=1"); the empty address gives "".
//   rootDomain  keeps only the last two dot-separated labels (or, with
//               labelCount, one label fewer);
//   keepPort    keeps a ":" and port at the end; otherwise the host is cut
//               before its first ":";
//   labelCount  n selects label counting: the last n + 2 labels are kept (n + 1
//               with rootDomain), the whole host when it has fewer.
// A host that begins with "[" is an IPv6 literal: it runs through its "]", and
// only a ":" right after the "]" starts the port ("[::1]:81" gives "[::1]" and
// 81; "[::1]" gives 80).
// portOfUrl gives the port the address names, else 443 for an address that
// begins with "https" (any case) and 80 for every other; a port text that does
// not start with a digit gives 0.
// pathOfUrl gives the object (path, query and whatever follows), always
// beginning with "/", in the address's own case; "/" when there is no path.
// resolveSiteRelative resolves an address that begins with "/" against the
// scheme and host[:port] of `base` ("/x/y" against "http://h:81/s.asp?k=" gives
// "http://h:81/x/y"); every other address comes back unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumvar::net {

struct HostOptions {
    bool rootDomain = false;
    bool keepPort = false;
    std::optional<int> labelCount;
};

struct AddressParts {
    bool secure = false;      // the first five bytes, lower-cased, are "https"
    std::string host;         // hostOfUrl with no option
    std::string hostAndPort;  // hostOfUrl with keepPort
    int port = 80;            // portOfUrl
    std::string object;       // pathOfUrl
};

[[nodiscard]] AddressParts splitAddress(std::string_view address);

[[nodiscard]] std::string hostOfUrl(std::string_view address, const HostOptions& options = {});
[[nodiscard]] int portOfUrl(std::string_view address);
[[nodiscard]] std::string pathOfUrl(std::string_view address);
[[nodiscard]] std::string resolveSiteRelative(std::string_view address, std::string_view base);

}  // namespace lumvar::net
