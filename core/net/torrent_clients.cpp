/*
 * Hands links to a running Transmission or qBittorrent over HTTP and turns whatever comes back
 * into a TorrentReply. Both paths refuse credentials with control bytes first, then send, then
 * sort the reply: failureOf explains a missing answer or an unexpected status, and the client's
 * own answer is read only from a 200. Transmission may need a second round to learn its session
 * id, and qBittorrent a login whose cookie is carried by hand into the next call. No state
 * outlives a call, so each one repeats these steps.
 */
#include "core/net/torrent_clients.h"

#include <optional>
#include <utility>

#include "core/net/aria2_rpc.h"
#include "core/net/request_rules.h"
#include "core/net/session.h"
#include "core/text/ascii.h"

namespace lumvar::net {
namespace {

using Kind = TorrentReply::Kind;

constexpr std::string_view kSessionHeader = "X-Transmission-Session-Id";

// Takes three bytes as one 24-bit group and writes it as four 6-bit digits. A short last group is
// filled with zero bits and "=": "a:" gives the digits 24, 19 and 40, so "YTo=".
std::string base64Of(std::string_view bytes) {
    static constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The division rounds up to whole groups, so 4 bytes reserve 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned group = text::ascii::byteOf(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= text::ascii::byteOf(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= text::ascii::byteOf(bytes[i + 2]);
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return out;
}

// The value of header `name` among `rawHeaders`' lines, compared without case.
std::string headerValue(std::string_view rawHeaders, std::string_view name) {
    // The first matching line wins, and an absent header looks the same as one with an empty
    // value: "".
    while (!rawHeaders.empty()) {
        const std::size_t end = rawHeaders.find('\n');
        std::string_view line = rawHeaders.substr(0, end);
        // The size test keeps the index in range, and the ":" must follow the name at once, so a
        // longer header name with the same beginning does not match.
        if (line.size() > name.size() && line[name.size()] == ':') {
            bool same = true;
            for (std::size_t i = 0; i < name.size() && same; ++i) {
                same = text::ascii::toLower(line[i]) == text::ascii::toLower(name[i]);
            }
            if (same) return std::string(text::ascii::trimWhite(line.substr(name.size() + 1)));
        }
        if (end == std::string_view::npos) break;
        rawHeaders.remove_prefix(end + 1);
    }
    return {};
}

std::string withoutSecret(std::string text, const std::string& secret) {
    // An empty secret would be found at every position, and the loop below would insert "***"
    // without end.
    if (secret.empty()) return text;
    // The search goes on after the three stars just written; otherwise a secret of "*" would be
    // found in its own mask again and again.
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
        text.replace(at, secret.size(), "***");
    }
    return text;
}

bool holdsControl(std::string_view text) {
    for (const char c : text) {
        if (text::ascii::isControl(c)) return true;
    }
    return false;
}

TorrentReply failure(Kind kind, std::string message) {
    TorrentReply reply;
    reply.kind = kind;
    reply.message = std::move(message);
    return reply;
}

// What went wrong with a reply that did not carry the client's answer.
TorrentReply failureOf(const Reply& reply, std::string_view client, const TorrentClientEndpoint& endpoint,
                       std::string_view userSetting) {
    // The masked form, since an address may carry "user:password@" and this text ends up in
    // messages.
    const std::string where = addressForMessage(endpoint.address);
    // Checked before the status, which has a meaning only once a reply has arrived.
    if (!reply.arrived()) {
        std::string message = std::string(client) + " not reachable at " + where;
        if (!reply.error.empty()) message += " (" + reply.error + ")";
        return failure(Kind::Unreachable, std::move(message));
    }
    if (reply.status == 401) {
        return failure(Kind::Unauthorized, std::string(client) + " refused the user or password (" +
                                               std::string(userSetting) + ")");
    }
    if (reply.status == 403) {
        return failure(Kind::Unauthorized, std::string(client) + " refused this caller at " + where +
                                               " (HTTP 403: a whitelist, or too many failed logins)");
    }
    return failure(Kind::NotClient, "no " + std::string(client) + " reply at " + where + " (HTTP " +
                                        std::to_string(reply.status) + ")");
}

// Credentials that cannot travel in a header line are refused before sending.
std::optional<TorrentReply> badCredentials(const TorrentClientEndpoint& endpoint, std::string_view client) {
    if (holdsControl(endpoint.user) || holdsControl(endpoint.password)) {
        return failure(Kind::Unauthorized,
                       std::string(client) + ": the user or password holds a control byte");
    }
    return std::nullopt;
}

// Maps the RPC's answer in two steps: a body without a text "result" did not come from
// Transmission (NotClient), while a "result" other than "success" is the daemon's own refusal and
// is quoted in the message.
TorrentReply readTransmission(const Reply& reply, const TorrentClientEndpoint& endpoint) {
    if (!reply.arrived() || reply.status != 200) {
        return failureOf(reply, "transmission", endpoint, "transmission-user, transmission-password");
    }
    // With exceptions off, a body that is not JSON parses to a discarded value; is_object() is
    // false for it, so an HTML page ends as NotClient instead of throwing.
    const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
    if (!body.is_object() || !body.contains("result") || !body["result"].is_string()) {
        return failure(Kind::NotClient,
                       "no transmission RPC reply at " + addressForMessage(endpoint.address));
    }
    const std::string result = body["result"].get<std::string>();
    if (result != "success") return failure(Kind::Refused, "transmission: " + result);
    TorrentReply out;
    out.kind = Kind::Done;
    // A success without "arguments" gives an empty object, so callers can look up keys without a
    // null check.
    out.result = body.value("arguments", nlohmann::json::object());
    return out;
}

std::string qbittorrentAddress(const TorrentClientEndpoint& endpoint, std::string_view path) {
    std::string address = endpoint.address;
    while (address.ends_with('/')) address.pop_back();
    return address + "/api/v2/" + std::string(path);
}

Reply postForm(const TorrentClientEndpoint& endpoint, std::string_view path, std::string_view form,
               const std::string& cookie) {
    Request request;
    request.address = qbittorrentAddress(endpoint, path);
    request.method = Method::Post;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // With the cookie store off, this header is the only way the login's cookie reaches the next
    // call.
    if (!cookie.empty()) request.headers.push_back({"Cookie", cookie});
    request.body = std::string(form);
    request.transport = endpoint.transport;
    request.useCookieStore = false;
    request.followRedirects = false;
    // The client is not the site: a session of its own, no cookies shared.
    Session session(endpoint.transport);
    return session.send(request);
}

}  // namespace

TorrentClientEndpoint transmissionEndpoint() {
    return {std::string(kDefaultTransmissionRpc), {}, {}, aria2Transport()};
}

TorrentClientEndpoint qbittorrentEndpoint() {
    return {std::string(kDefaultQbittorrentUrl), {}, {}, aria2Transport()};
}

TorrentReply callTransmission(const TorrentClientEndpoint& endpoint, std::string_view method,
                              nlohmann::json arguments) {
    if (auto bad = badCredentials(endpoint, "transmission")) return *bad;
    const nlohmann::json call = {{"method", std::string(method)}, {"arguments", std::move(arguments)}};
    Request request;
    request.address = endpoint.address;
    request.method = Method::Post;
    // The replace handler writes U+FFFD for bytes that are not UTF-8; the default one would throw.
    request.body = call.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.transport = endpoint.transport;
    request.useCookieStore = false;
    request.followRedirects = false;
    Headers headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    // Either one alone is enough to send the header: a user "a" without a password goes as "a:".
    if (!endpoint.user.empty() || !endpoint.password.empty()) {
        headers.push_back({"Authorization", "Basic " + base64Of(endpoint.user + ":" + endpoint.password)});
    }
    request.headers = headers;
    Session rpcSession(endpoint.transport);
    Reply reply = rpcSession.send(request);
    // The first call of a session learns the id; a daemon restarted between
    // two calls asks again, so one more round is allowed either way.
    if (reply.status == 409) {
        const std::string session = headerValue(reply.rawHeaders, kSessionHeader);
        // The id is copied into a request header, so one with a control byte is turned away like a
        // missing one.
        if (session.empty() || holdsControl(session)) {
            return failure(Kind::NotClient,
                           "HTTP 409 without a session id at " + addressForMessage(endpoint.address));
        }
        // Starts again from the list without an id, so the second round differs from the first
        // only by this one header.
        request.headers = headers;
        request.headers.push_back({std::string(kSessionHeader), session});
        // There is no third round: another 409 goes to readTransmission and comes out as NotClient
        // with its status.
        reply = rpcSession.send(request);
    }
    TorrentReply out = readTransmission(reply, endpoint);
    // The message may quote the daemon's "result" text, which could repeat the password.
    out.message = withoutSecret(std::move(out.message), endpoint.password);
    return out;
}

TorrentReply transmissionAdd(const TorrentClientEndpoint& endpoint, std::string_view link) {
    TorrentReply reply = callTransmission(endpoint, "torrent-add", {{"filename", std::string(link)}});
    if (!reply.ok()) return reply;
    // The daemon names the torrent under one key or the other, depending on whether it already had
    // it. Both count as Done.
    for (const char* key : {"torrent-added", "torrent-duplicate"}) {
        if (reply.result.contains(key) && reply.result[key].is_object()) {
            // The string_view makes this a comparison of text; two const char* would compare as
            // pointers.
            if (std::string_view(key) == "torrent-duplicate") reply.message = "already added";
            // The json assignment takes its argument by value, so the inner object is copied out
            // before the outer one that holds it is replaced.
            reply.result = reply.result[key];
            return reply;
        }
    }
    return failure(Kind::NotClient, "transmission added nothing");
}

TorrentReply callQbittorrent(const TorrentClientEndpoint& endpoint, std::string_view path,
                             std::string_view form) {
    if (auto bad = badCredentials(endpoint, "qbittorrent")) return *bad;
    constexpr std::string_view kUserSettings = "qbittorrent-user, qbittorrent-password";
    std::string cookie;
    // A password without a user is not sent at all.
    if (!endpoint.user.empty()) {
        const Reply login = postForm(
            endpoint, "auth/login",
            "username=" + formEncoded(endpoint.user) + "&password=" + formEncoded(endpoint.password), {});
        if (!login.arrived() || login.status != 200) {
            TorrentReply out = failureOf(login, "qbittorrent", endpoint, kUserSettings);
            out.message = withoutSecret(std::move(out.message), endpoint.password);
            return out;
        }
        // "Ok." with the SID cookie; "Fails." for a wrong user or password.
        // The client writes its header names in lower case.
        const std::string setCookie = headerValue(login.rawHeaders, "Set-Cookie");
        // Only the name=value part goes back to the client: "SID=abc; path=/" becomes "SID=abc".
        const std::string_view first =
            text::ascii::trimWhite(std::string_view(setCookie).substr(0, setCookie.find(';')));
        if (first.starts_with("SID=")) cookie = std::string(first);
        // A wrong password can also be answered with status 200, so the missing SID cookie, not
        // the status, is what marks a failed login.
        if (cookie.empty() || holdsControl(cookie)) {
            return failure(Kind::Unauthorized,
                           "qbittorrent refused the user or password (" + std::string(kUserSettings) + ")");
        }
    }
    const Reply reply = postForm(endpoint, path, form, cookie);
    if (!reply.arrived() || reply.status != 200) {
        TorrentReply out = failureOf(reply, "qbittorrent", endpoint, kUserSettings);
        // Without a user no login was tried, so a 403 is reported as a missing setting; the kind
        // stays Unauthorized.
        if (reply.status == 403 && endpoint.user.empty()) {
            out.message = "qbittorrent asks for a login (set qbittorrent-user and qbittorrent-password)";
        }
        return out;
    }
    // A refusal can arrive with status 200, so the body has to be looked at before the call counts
    // as Done.
    if (text::ascii::trimWhite(reply.body) == "Fails.") return failure(Kind::Refused, "qbittorrent: Fails.");
    TorrentReply out;
    out.kind = Kind::Done;
    out.result = reply.body;
    return out;
}

TorrentReply qbittorrentAdd(const TorrentClientEndpoint& endpoint, const std::vector<std::string>& links) {
    std::string urls;
    for (const std::string& link : links) {
        // The line break goes between links only, and formEncoded turns it into "%0A", so the
        // whole list stays one form value.
        if (!urls.empty()) urls += '\n';
        urls += link;
    }
    TorrentReply reply = callQbittorrent(endpoint, "torrents/add", "urls=" + formEncoded(urls));
    // Only the client's own no gets this wording; an unreachable client or a failed login keeps
    // its more exact message.
    if (!reply.ok() && reply.kind == Kind::Refused)
        reply.message = "qbittorrent did not take the link (added before, or not a torrent)";
    return reply;
}

// Works byte by byte, so a UTF-8 "é" becomes "%C3%A9". Escaping "&" as "%26" keeps a magnet's
// parameters inside their field instead of starting new ones, and a space becomes "%20", not "+".
std::string formEncoded(std::string_view text) {
    static constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string out;
    // Room for the worst case, three characters for each byte.
    out.reserve(text.size() * 3);
    for (const char c : text) {
        if (text::ascii::isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[text::ascii::byteOf(c) >> 4];
            out += kHex[text::ascii::byteOf(c) & 15];
        }
    }
    return out;
}

}  // namespace lumvar::net
