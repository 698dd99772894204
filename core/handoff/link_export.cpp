/*
 * Turns batches of links into text for downloaders and sets aside, with a reason, those that may
 * not leave. downloadListOf puts each link through checkLinkToHandOff and gives plain lines, which
 * saveDownloadListFile converts and writes to disk. exportLinks makes its checks in its own loop
 * and, in the same pass, writes a list, an aria2 input file, JSON or Metalink in UTF-8. Its file
 * names come from safeFileName and are kept apart within one export by uniqueName.
 */
#include "core/handoff/link_export.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "core/handoff/link_handoff.h"
#include "core/handoff/real_address.h"
#include "core/text/ascii.h"
#include "core/handoff/file_replace.h"
#include "core/handoff/handoff_check.h"
#include "core/text/codepage.h"

namespace lumvar::handoff {

// Keeps the order of the links and any duplicates. The text stays GBK, so a caller that writes it
// out has to convert it, as saveDownloadListFile does.
DownloadList downloadListOf(const std::vector<std::string>& links, ListedAddress listed,
                            const HandoffSettings& settings) {
    DownloadList list;
    for (const std::string& link : links) {
        CheckedLink checked = checkLinkToHandOff(link, settings);
        if (!checked.passed()) {
            list.refused.push_back({link, std::move(checked.refusal)});
            continue;
        }
        list.text += listed == ListedAddress::Real ? checked.real.address : checked.link;
        list.text += '\n';
    }
    return list;
}

namespace {

bool isFetchedByUrl(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ftp";
}

// The last path segment of an http/ftp address: after the host, up to ?#.
std::string_view lastSegmentOf(std::string_view address) {
    const std::size_t host = address.find("://");
    if (host == std::string_view::npos) return {};
    std::string_view path = address.substr(host + 3);
    path = path.substr(0, path.find_first_of("?#"));
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
}

// Accepts a dot and one to five ASCII letters or digits: "a.tar.gz" gives ".gz", while ".bashrc"
// and "v1.2 final" give nothing. The result is a view into the argument, which must outlive it.
std::string_view extensionOf(std::string_view segment) {
    const std::size_t dot = segment.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    const std::string_view ext = segment.substr(dot);
    if (ext.size() < 2 || ext.size() > 6) return {};
    for (const char c : ext.substr(1)) {
        if (!text::ascii::isAlnum(c)) return {};
    }
    return ext;
}

bool endsWithFolded(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    text = text.substr(text.size() - tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (text::ascii::toLower(text[i]) != text::ascii::toLower(tail[i])) return false;
    }
    return true;
}

// UTF-8 `name` cut to at most `limit` bytes, not inside a character.
std::string cutUtf8(std::string name, std::size_t limit) {
    if (name.size() <= limit) return name;
    // name[cut] is the first byte to go. While it is a UTF-8 continuation byte the cut moves back,
    // so the whole character is dropped: "a" and a three-byte character, cut to 3 bytes, leave
    // "a".
    std::size_t cut = limit;
    while (cut > 0 && (text::ascii::byteOf(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
    return name;
}

// Expects UTF-8, where the bytes of a multibyte character are never '/' or '\'; in GBK a second
// byte can be '\'. Leading dots and dashes go, so a name is neither hidden nor read as an option:
// "../a b. " becomes "_a b". A name of nothing but such characters comes back empty, and the
// caller needs a fallback.
std::string cleanedName(std::string_view utf8) {
    std::string name;
    name.reserve(utf8.size());
    for (const char c : utf8) name += (c == '/' || c == '\\' || text::ascii::isControl(c)) ? '_' : c;
    const std::size_t start = name.find_first_not_of(" \t.-");
    if (start == std::string::npos) return {};
    name.erase(0, start);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    return name;
}

// `name`, or "stem (2).ext", "stem (3).ext", ... when taken already.
std::string uniqueName(std::string name, std::set<std::string>& taken) {
    if (taken.insert(name).second) return name;
    const std::string_view ext = extensionOf(name);
    const std::string stem = name.substr(0, name.size() - ext.size());
    // A second "a.zip" becomes "a (2).zip". The stem is shortened and not the suffix, so number
    // and extension survive the length limit; the number rises until the set accepts the name.
    for (int n = 2;; ++n) {
        std::string suffix = " (" + std::to_string(n) + ")" + std::string(ext);
        std::string candidate = cutUtf8(stem, kMaxFileNameBytes - suffix.size()) + suffix;
        if (taken.insert(candidate).second) return candidate;
    }
}

// Quotes are escaped too, because the result is used inside an attribute as well as in element
// text. Working byte by byte keeps the '&' of an escape from being escaped again.
std::string xmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<ExportFormat> exportFormatNamed(std::string_view name) {
    for (const auto& [known, format] : kExportFormatNames) {
        if (name == known) return format;
    }
    return std::nullopt;
}

std::string safeFileName(std::string_view titleGbk, std::string_view address) {
    const std::string_view segment = lastSegmentOf(address);
    const std::string_view ext = extensionOf(segment);
    std::string name = cleanedName(text::gbkToUtf8(titleGbk));
    // The address's last segment stands in when the title leaves nothing usable, and "download"
    // when that is empty too.
    if (name.empty()) name = cleanedName(text::gbkToUtf8(segment));
    if (name.empty()) name = "download";
    // The title "Film 1.5" with an address ending in "x.mkv" gives "Film 1.5.mkv"; "Film.MKV"
    // already has the extension, whatever its case, and gets no second one.
    if (!ext.empty() && !endsWithFolded(name, ext)) {
        return cutUtf8(std::move(name), kMaxFileNameBytes - ext.size()) + std::string(ext);
    }
    // Cut keeping the extension, when there is one.
    const std::string_view own = extensionOf(name);
    if (name.size() <= kMaxFileNameBytes) return name;
    const std::string tail(own);
    return cutUtf8(name.substr(0, name.size() - tail.size()), kMaxFileNameBytes - tail.size()) + tail;
}

ExportedLinks exportLinks(const std::vector<ExportLink>& links, ExportFormat format, bool realAddresses,
                          const HandoffSettings& settings) {
    ExportedLinks out;
    const std::vector<std::string> controls = protectedAddresses(settings);
    const auto pointsAtAControl = [&](std::string_view link) {
        return std::any_of(controls.begin(), controls.end(),
                           [&](const std::string& control) { return pointsAt(link, control); });
    };
    std::set<std::string> names;
    nlohmann::json jsonLinks = nlohmann::json::array();
    if (format == ExportFormat::Metalink) {
        out.text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<metalink xmlns=\"urn:ietf:params:xml:ns:metalink\">\n"
            "  <generator>lumvar-cli/1.0</generator>\n";
    }
    for (std::size_t i = 0; i < links.size(); ++i) {
        const ExportLink& entry = links[i];
        auto refuse = [&](std::string reason) {
            // The index is the position in `links`, so the caller can match a refusal to its entry
            // even when links repeat.
            out.refused.push_back({std::string(entry.link), std::move(reason), i});
        };
        // An empty link is passed over without being counted as written or refused.
        if (entry.link.empty()) continue;
        if (const std::string_view reason = handOffRefusal(entry.link); !reason.empty()) {
            refuse(std::string(reason));
            continue;
        }
        const RealAddress real = realAddressOf(entry.link);
        if (real.kind == RealAddress::Kind::Decoded) {
            if (const std::string_view reason = handOffRefusal(real.address); !reason.empty()) {
                refuse("real address " + std::string(reason));
                continue;
            }
        }
        // A downloader reading the file would fetch its own control address.
        if (pointsAtAControl(entry.link) ||
            (real.kind == RealAddress::Kind::Decoded && pointsAtAControl(real.address))) {
            refuse("points at the downloader's control address");
            continue;
        }
        const std::string utf8Link = text::gbkToUtf8(entry.link);
        const std::string utf8Address = text::gbkToUtf8(real.address);
        // The trip to UTF-8 and back must return the same bytes. Where it does not, the conversion
        // changed the address, and the file would name a different one.
        if (text::utf8ToGbk(utf8Link) != entry.link || text::utf8ToGbk(utf8Address) != real.address) {
            refuse("holds bytes that are not GBK");
            continue;
        }
        const std::string_view scheme = downloadSchemeOf(real.address);
        const bool byUrl = isFetchedByUrl(scheme) && real.kind != RealAddress::Kind::Undecodable;
        // A continue inside this switch goes on to the next link and so skips the count below; a
        // break means that the entry was written.
        switch (format) {
            case ExportFormat::List:
                out.text += realAddresses ? utf8Address : utf8Link;
                out.text += '\n';
                break;
            case ExportFormat::Aria2:
                if (real.kind == RealAddress::Kind::Undecodable) {
                    refuse("the wrapper link does not decode");
                    continue;
                }
                if (scheme == "ed2k") {
                    refuse("aria2 does not handle ed2k:// links");
                    continue;
                }
                // In an aria2 input file an indented line is an option of the address above it, so
                // the "out=" line has to follow its address directly.
                out.text += utf8Address + "\n";
                // A torrent's files are named by the torrent itself.
                if (byUrl)
                    out.text += "  out=" + uniqueName(safeFileName(entry.title, real.address), names) + "\n";
                break;
            case ExportFormat::Json:
                jsonLinks.push_back({{"number", entry.number},
                                     {"title", text::gbkToUtf8(entry.title)},
                                     {"link", utf8Link},
                                     {"address", utf8Address},
                                     {"name", uniqueName(safeFileName(entry.title, real.address), names)}});
                break;
            case ExportFormat::Metalink:
                // Tested before uniqueName runs, so a refused link does not use up a name.
                if (!byUrl) {
                    refuse("not an http or ftp link");
                    continue;
                }
                out.text += "  <file name=\"" +
                            xmlEscaped(uniqueName(safeFileName(entry.title, real.address), names)) +
                            "\">\n    <url>" + xmlEscaped(utf8Address) + "</url>\n  </file>\n";
                break;
        }
        ++out.written;
    }
    if (format == ExportFormat::Json) {
        const nlohmann::json document = {{"count", out.written}, {"links", std::move(jsonLinks)}};
        // Titles do not go through the byte test above. Invalid UTF-8 in one would make dump
        // throw; the replace handler writes a replacement character instead.
        out.text = document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    } else if (format == ExportFormat::Metalink) {
        // The opening was written before the loop, so it is dropped when no link got in, rather
        // than leaving a document without files.
        out.text = out.written == 0 ? std::string() : out.text + "</metalink>\n";
    }
    return out;
}

// The file is replaced even when every link was refused, and is then empty. Refused links and a
// write error are reported separately, so the caller has to look at both.
SavedList saveDownloadListFile(const std::vector<std::string>& links, const std::string& path,
                               const HandoffSettings& settings) {
    SavedList saved;
    saved.list = downloadListOf(links, ListedAddress::Real, settings);
    // Downloaders read their lists as UTF-8.
    saved.error = replaceFile(path, text::gbkToUtf8(saved.list.text));
    return saved;
}

}  // namespace lumvar::handoff
