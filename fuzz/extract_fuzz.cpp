// Marker extraction against its model: extractBetween (with the quote
// placeholder), extractAllBetween with every option, and the copy-free
// extractAllPieces and MarkerPair walks, which must give the same pieces.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/models.h"
#include "core/text/extract.h"
#include "core/text/gbk_literals.h"

using namespace lumvar;
using namespace lumvar::fuzz;

// Draws the options and markers first and leaves the rest of the input as the text to search. The
// single extraction is checked with markers that may hold the placeholder; the list extractions
// then take the raw markers. The model's contents are computed once and serve as the reference for
// the decorated items, the plain pieces and the marker pair's walk.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int start = in.ConsumeIntegralInRange<int>(-2, 64);
    // Zero means no limit, while -1 rejects even the shortest piece. A piece over the limit ends
    // the walk instead of being skipped: with 3, the contents "ab", "abcd", "x" give only "ab".
    const int maxLength = in.ConsumeIntegralInRange<int>(-1, 12);
    const bool caseSensitive = in.ConsumeBool();
    const bool includeLeft = in.ConsumeBool();
    const bool includeRight = in.ConsumeBool();
    const bool placeholders = in.ConsumeBool();
    std::string left = in.ConsumeRandomLengthString(12);
    std::string right = in.ConsumeRandomLengthString(12);
    const std::string prefix = in.ConsumeRandomLengthString(4);
    const std::string suffix = in.ConsumeRandomLengthString(4);
    const std::string text = in.ConsumeRemainingBytesAsString();

    // extractBetween: "#引号" in a marker stands for a double quote.
    std::string leftWritten = left;
    std::string rightWritten = right;
    if (placeholders) {
        leftWritten = std::string(text::gbk::kQuotePlaceholder) + left;
        rightWritten = right + std::string(text::gbk::kQuotePlaceholder);
    }
    // Replaced whether or not a placeholder was added above, because the random marker bytes may
    // spell one themselves.
    const std::string leftMeant = modelReplace(leftWritten, text::gbk::kQuotePlaceholder, "\"", 1, {}, true);
    const std::string rightMeant =
        modelReplace(rightWritten, text::gbk::kQuotePlaceholder, "\"", 1, {}, true);
    for (const bool fold : {false, true}) {
        LUMVAR_FUZZ_CHECK(std::string(text::extractBetween(text, leftWritten, rightWritten, start, fold)) ==
                          modelExtractFirst(text, leftMeant, rightMeant, start, fold));
    }

    const text::LetterCase letterCase = caseSensitive ? text::LetterCase::Exact : text::LetterCase::Ignore;
    text::ExtractOptions options;
    options.letterCase = letterCase;
    options.maxLength = maxLength;
    options.prefix = prefix;
    options.suffix = suffix;
    options.includeLeftMarker = includeLeft;
    options.includeRightMarker = includeRight;
    options.start = start;
    // The old item must be gone afterwards, or the size comparison with the model fails.
    text::TextList items{"stale"};
    const int n = text::extractAllBetween(text, left, right, items, options);
    const std::vector<std::string> contents =
        modelExtractAll(text, left, right, caseSensitive, maxLength, start);
    LUMVAR_FUZZ_CHECK(n == static_cast<int>(items.size()));
    LUMVAR_FUZZ_CHECK(items.size() == contents.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The length limit applies to the bare content, before anything is added. Content "hi"
        // with prefix "(", suffix ")" and both markers "[" and "]" included becomes "[(hi)]".
        const std::string expected = (includeLeft ? left : std::string()) + prefix + contents[i] + suffix +
                                     (includeRight ? right : std::string());
        LUMVAR_FUZZ_CHECK(items[i] == expected);
    }

    text::TextViews pieces{"stale"};
    LUMVAR_FUZZ_CHECK(text::extractAllPieces(text, left, right, pieces, letterCase, maxLength, start) ==
                      static_cast<int>(contents.size()));
    LUMVAR_FUZZ_CHECK(pieces.size() == contents.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) LUMVAR_FUZZ_CHECK(pieces[i] == contents[i]);

    const text::MarkerPair pair(left, right, letterCase);
    text::TextViews walked;
    LUMVAR_FUZZ_CHECK(pair.allIn(text, walked, maxLength, start) == static_cast<int>(contents.size()));
    for (std::size_t i = 0; i < walked.size(); ++i) LUMVAR_FUZZ_CHECK(walked[i] == contents[i]);
    // The first match is compared untrimmed, unlike the list: between "[" and "]", the text "[ a
    // ]" gives " a " here but "a" from allIn. The model's last argument asks for case folding,
    // hence the negation.
    LUMVAR_FUZZ_CHECK(std::string(pair.firstIn(text, start)) ==
                      modelExtractFirst(text, left, right, start, !caseSensitive));
    return 0;
}
