// Cookie merging on any two cookie texts, against the merge written out step
// by step over the models of the text operations.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/models.h"
#include "core/net/cookies.h"

using namespace lumvar;
using namespace lumvar::net;
using namespace lumvar::fuzz;

namespace {

// Rebuilds the cookie merge from plain steps: an entry's name decides whether a new cookie
// displaces an old one, and the joined result is then cleared of repeated entries. The fuzz entry
// point runs the real functions and these models on separate copies of one input, because the
// merge rewrites both of its arguments, and aborts on the first difference. A name is the trimmed
// text before the first equals sign, or the whole trimmed entry when there is none.
std::string modelName(std::string_view entry) {
    const int equals = modelFind(entry, "=", 1, false);
    return modelTrim(equals == -1 ? entry : entry.substr(0, static_cast<std::size_t>(equals - 1)));
}

std::string modelUnique(std::string_view text, std::string_view separator) {
    std::vector<std::string> taken;
    std::string out;
    for (const std::string& item : modelSplit(text, separator, std::nullopt)) {
        if (std::find(taken.begin(), taken.end(), item) != taken.end()) continue;
        out += item;
        out += separator;
        taken.push_back(item);
    }
    // Cuts the separator left after the last item; the size test keeps the unsigned subtraction
    // from wrapping when there were no items. With ";" the text "a;;a" gives "a;", since the empty
    // item counts as an item.
    return out.substr(0, out.size() >= separator.size() ? out.size() - separator.size() : 0);
}

std::string modelMerge(std::string& cookieText, std::string& newCookies) {
    cookieText = modelRemoveSpaces(cookieText);
    newCookies = modelRemoveSpaces(newCookies);
    const std::vector<std::string> old = modelSplit(cookieText, ";", std::nullopt);
    std::vector<std::string> entries = modelSplit(newCookies, ";", std::nullopt);
    for (const std::string& entry : old) {
        bool named = false;
        // Entries already holds the old cookies appended so far, so of two old ones sharing a name
        // the first wins.
        for (const std::string& e : entries) named = named || modelName(e) == modelName(entry);
        if (!named) entries.push_back(entry);
    }
    std::string merged;
    for (const std::string& entry : entries) {
        // Deletions are dropped only after the merge: "a=deleted" must first keep the old "a=1"
        // out.
        const bool deleted = entry.size() >= 8 && entry.compare(entry.size() - 8, 8, "=deleted") == 0;
        if (!deleted) merged += entry + "; ";
    }
    if (merged.size() >= 2) merged.resize(merged.size() - 2);
    cookieText = modelUnique(merged, "; ");
    return cookieText;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string separator = in.ConsumeRandomLengthString(3);
    const std::string cookies = in.ConsumeRandomLengthString(200);
    const std::string fresh = in.ConsumeRemainingBytesAsString();

    std::string cookieText = cookies;
    std::string newCookies = fresh;
    const std::string merged = mergeCookies(cookieText, newCookies);
    std::string modelCookieText = cookies;
    std::string modelNewCookies = fresh;
    const std::string expected = modelMerge(modelCookieText, modelNewCookies);
    LUMVAR_FUZZ_CHECK(merged == expected);
    LUMVAR_FUZZ_CHECK(cookieText == modelCookieText);
    LUMVAR_FUZZ_CHECK(newCookies == modelNewCookies);

    LUMVAR_FUZZ_CHECK(uniqueItems(fresh, separator) == modelUnique(fresh, separator));
    LUMVAR_FUZZ_CHECK(std::string(cookieName(fresh)) == modelName(fresh));
    const text::TextList list = text::splitText(cookies, ";");
    LUMVAR_FUZZ_CHECK(hasCookieName(list, cookieName(fresh)) ==
                      (std::find_if(list.begin(), list.end(), [&](const std::string& e) {
                           return modelName(e) == modelName(fresh);
                       }) != list.end()));
    const int index = indexOfText(list, fresh);
    const auto found = std::find(list.begin(), list.end(), fresh);
    // Positions are 1-based: a match on the first item gives 1, none gives -1.
    LUMVAR_FUZZ_CHECK(index == (found == list.end() ? -1 : static_cast<int>(found - list.begin()) + 1));
    return 0;
}
