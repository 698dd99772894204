/*
 * Works out why a search gave no usable list, from the request's outcome and the page text.
 * explainEmptySearch settles a failed request first, then scrapes the page and goes from the
 * strongest evidence to the weakest: rows, the site's no-results text, a region, a bare region
 * start, and only then signs of a challenge page or a wrong encoding. The first test that fits
 * decides, so the order is part of the result. The helpers above it are plain tests on the page's
 * bytes and keep no state.
 */
#include "core/site/empty_search.h"

#include <algorithm>

#include "core/site/site_marker_names.h"
#include "core/text/ascii.h"
#include "core/text/codepage.h"
#include "core/text/text_ops.h"

namespace lumvar::site {

namespace {

bool holds(std::string_view page, std::string_view text,
           text::LetterCase letterCase = text::LetterCase::Exact) {
    // A marker the definition leaves empty counts as not held, so an unset text can't decide a
    // case.
    return !text.empty() && text::containsText(page, text, letterCase);
}

// The HTTP statuses Forbidden, Too Many Requests and Service Unavailable.
bool isBlockStatus(int status) { return status == 403 || status == 429 || status == 503; }

bool holdsChallenge(const SiteDefinition& site, std::string_view page) {
    const auto own = [&](const std::string& marker) { return holds(page, marker, text::LetterCase::Ignore); };
    const auto common = [&](std::string_view marker) {
        return holds(page, marker, text::LetterCase::Ignore);
    };
    return std::any_of(site.challengeMarkers.begin(), site.challengeMarkers.end(), own) ||
           std::any_of(commonChallengeMarkers().begin(), commonChallengeMarkers().end(), common);
}

// Whether `text` is well-formed UTF-8 holding at least one character beyond ASCII.
bool isUtf8BeyondAscii(std::string_view text) {
    bool beyond = false;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        std::size_t length = 1;
        if (byte < 0x80) {
            ++at;
            continue;
        }
        // C0 and C1 could only begin overlong forms, so two-byte leads start at C2. GBK text
        // usually fails soon: in the pair D6 D0, D6 passes as a two-byte lead, but D0 is no
        // continuation byte.
        if ((byte & 0xE0) == 0xC0 && byte >= 0xC2)
            length = 2;
        else if ((byte & 0xF0) == 0xE0)
            length = 3;
        else if ((byte & 0xF8) == 0xF0 && byte <= 0xF4)
            length = 4;
        else
            return false;
        // A character cut off by the end of the text makes the whole text fail, and keeps the loop
        // below from reading past it.
        if (at + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return false;
        }
        beyond = true;
        at += length;
    }
    return beyond;
}

// The charset a page declares in its markup ("charset=NAME"), lower-cased;
// empty when it declares none.
std::string declaredCharset(std::string_view page) {
    const int at = text::findText(page, "charset=", 1, true);
    if (at == -1) return {};
    // The found position counts from 1, and 8 is the length of "charset=". In `<meta
    // charset="GBK">` it is 7, so `from` starts at 14, moves past the quote to 15, and the name
    // read is "gbk".
    std::size_t from = static_cast<std::size_t>(at) - 1 + 8;
    while (from < page.size() && (page[from] == '"' || page[from] == '\'')) ++from;
    std::size_t to = from;
    while (to < page.size() && (text::ascii::isAlnum(page[to]) || page[to] == '-' || page[to] == '_')) {
        ++to;
    }
    return text::lowerText(page.substr(from, to - from));
}

// Whether a declared charset names an encoding other than the site's (the
// GB family reads as one: GB2312 and GBK pages are GB18030 too).
bool declaresOtherEncoding(Encoding encoding, std::string_view charset) {
    if (charset.empty()) return false;
    const bool gbFamily = charset == "gbk" || charset == "gb2312" || charset == "gb18030" ||
                          charset == "cp936" || charset == "x-gbk";
    const bool utf8 = charset == "utf-8" || charset == "utf8";
    // An unfamiliar charset name proves nothing either way, so the bytes are left to decide.
    if (!gbFamily && !utf8) return false;
    return encoding == Encoding::Utf8 ? gbFamily : utf8;
}

bool wrongEncoding(const SiteDefinition& site, std::string_view page) {
    if (declaresOtherEncoding(site.encoding, declaredCharset(page))) return true;
    // A GB site whose page came as UTF-8: its region start's UTF-8 bytes stand
    // where the GBK ones should.
    const std::string& start = site.results.region.start;
    if (site.encoding != Encoding::Utf8 && isUtf8BeyondAscii(page)) {
        const std::string startUtf8 = text::gbkToUtf8(start);
        // An all-ASCII region start reads the same in both encodings, so looking for it can't tell
        // them apart; the page being UTF-8 beyond ASCII is then enough.
        return startUtf8 == start || holds(page, startUtf8);
    }
    return false;
}

}  // namespace

const std::vector<std::string_view>& commonChallengeMarkers() {
    // Handed out by reference to one static vector: holdsChallenge takes begin and end from two
    // separate calls, and copies would give it iterators of different vectors.
    static const std::vector<std::string_view> markers = {
        "Checking your browser", "Just a moment...", "cf-chl-",       "challenge-platform",
        "Attention Required!",   "captcha",          "Access denied", "DDoS protection"};
    return markers;
}

EmptySearchReason explainEmptySearch(const SiteScraper& site, const RequestOutcome& outcome,
                                     std::string_view page) {
    const SiteDefinition& definition = site.definition();
    if (outcome.failed()) {
        // Only an HTTP error can count as blocked, by its status or by the text of its page; any
        // other failure is a plain failed request.
        const bool blocked = outcome.reply == net::ReplyKind::HttpError &&
                             (isBlockStatus(outcome.status) || holdsChallenge(definition, page));
        return {blocked ? EmptySearch::Challenge : EmptySearch::RequestFailed, {}};
    }
    const SearchPage scraped = site.scrapeSearchPage(page);
    if (!scraped.rows.empty()) {
        // Rows, but a field no row has: its start marker has gone.
        for (const Field field : {Field::Name, Field::Detail}) {
            const auto k = static_cast<std::size_t>(field);
            const auto empty = [&](const SearchRow& row) {
                // `k` is the field's enum value, so the cells must stand in the order of Field's
                // values.
                const std::string_view cells[] = {row.name, row.type, row.resource, row.time, row.detail};
                return cells[k].empty();
            };
            // Both conditions are needed. One row with the field filled clears it, and so does a
            // start marker in any chunk, since the field may then simply be empty. Name is tested
            // before Detail, so it is the one reported when both are gone.
            if (std::all_of(scraped.rows.begin(), scraped.rows.end(), empty) &&
                std::none_of(scraped.chunks.begin(), scraped.chunks.end(), [&](std::string_view chunk) {
                    return holds(chunk, definition.results.field(field).start);
                })) {
                return {EmptySearch::MarkerMissing, fieldMarkerName(field, MarkerSide::Start)};
            }
        }
        return {EmptySearch::Listed, {}};
    }
    if (holds(page, definition.results.noResults)) return {EmptySearch::NothingFound, {}};
    if (!scraped.regions.empty()) {
        // A region without rows: empty, or entries whose end has changed
        // (fields but no entry end).
        const std::string_view region = scraped.regions.front();
        const bool holdsFields =
            std::any_of(definition.results.fields.begin(), definition.results.fields.end(),
                        [&](const Between& field) { return holds(region, field.start); });
        // Field starts without an entry end mean the end has changed. With neither, or with both
        // but still no rows, the list counts as empty.
        if (holdsFields && !holds(region, definition.results.entryEnd)) {
            return {EmptySearch::MarkerMissing, std::string(kEntryEndName)};
        }
        return {EmptySearch::NothingFound, {}};
    }
    if (scraped.found) {
        // The region start with nothing but spaces before the region end: an
        // empty list; with no region end after it, the end has changed.
        const std::string& start = definition.results.region.start;
        const std::size_t startAt = text::findOffset(page, start);
        // substr throws when its offset lies past the page's end, so this step relies on `found`
        // meaning that the start stands in the page.
        const bool ended = holds(page.substr(startAt + start.size()), definition.results.region.end,
                                 text::LetterCase::Ignore);
        return ended ? EmptySearchReason{EmptySearch::NothingFound, {}}
                     : EmptySearchReason{EmptySearch::MarkerMissing, std::string(kRegionEndName)};
    }
    // Tested this late because a word such as "captcha" may also occur on a page with real
    // results, which has returned by now. It comes before the encoding test because a challenge
    // page declaring UTF-8 would otherwise pass for a wrong encoding on a GB site.
    if (isBlockStatus(outcome.status) || holdsChallenge(definition, page))
        return {EmptySearch::Challenge, {}};
    if (wrongEncoding(definition, page)) return {EmptySearch::WrongEncoding, {}};
    return {EmptySearch::MarkerMissing, std::string(kRegionStartName)};
}

}  // namespace lumvar::site
