#include "core/net/cookies.h"

namespace lumvar::net {
namespace {

constexpr std::string_view kDeletedMark = "=deleted";

}  // namespace

std::string mergeCookies(std::string& cookieText, std::string& newCookies) {
    cookieText = text::removeSpaces(cookieText);
    newCookies = text::removeSpaces(newCookies);

    const text::TextList oldEntries = text::splitText(cookieText, ";");
    text::TextList entries = text::splitText(newCookies, ";");
    // Tested against the growing list: a new entry always wins over an old one,
    // and of two old entries with one name only the first survives.
    for (const std::string& entry : oldEntries) {
        if (!hasCookieName(entries, cookieName(entry))) entries.push_back(entry);
    }

    std::string merged;
    for (const std::string& entry : entries) {
        if (!entry.ends_with(kDeletedMark)) {
            merged += entry;
            merged += "; ";
        }
    }
    if (!merged.empty()) merged.resize(merged.size() - 2);
    cookieText = uniqueItems(merged, "; ");
    return cookieText;
}

std::string_view cookieName(std::string_view entry) {
    return text::trimText(entry.substr(0, text::findOffset(entry, "=")));
}

bool hasCookieName(const text::TextList& list, std::string_view name) {
    for (const std::string& entry : list) {
        if (cookieName(entry) == name) return true;
    }
    return false;
}

std::string uniqueItems(std::string_view text, std::string_view separator) {
    text::TextList taken;
    std::string out;
    for (std::string& item : text::splitText(text, separator)) {
        if (indexOfText(taken, item) != -1) continue;
        out += item;
        out += separator;
        taken.push_back(std::move(item));
    }
    // Every item is followed by the separator; the last one's is dropped.
    if (!out.empty()) out.resize(out.size() - separator.size());
    return out;
}

int indexOfText(const text::TextList& list, std::string_view text) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == text) return static_cast<int>(i) + 1;
    }
    return -1;
}

}  // namespace lumvar::net
