// The text operations against their byte-at-a-time models: finds forward and
// backward (the vectorised scanner behind them), replace, split, trim, space
// removal, lower case and number reading, plus the slicing bounds.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/models.h"
#include "core/text/text_ops.h"

using namespace lumvar;
using namespace lumvar::fuzz;

// The order of the reads decides which input bytes feed which argument, so changing it gives saved
// inputs another meaning. The text takes whatever remains and therefore has to be read last. On
// empty input both positions become -3, both flags false and all strings empty.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int start = in.ConsumeIntegralInRange<int>(-3, 80);
    const int count = in.ConsumeIntegralInRange<int>(-3, 80);
    const bool fold = in.ConsumeBool();
    const bool haveLimit = in.ConsumeBool();
    // Read even when no limit is used, so the flag does not shift the bytes that follow.
    const int limitValue = in.ConsumeIntegralInRange<int>(-2, 4);
    const std::optional<int> limit = haveLimit ? std::optional<int>(limitValue) : std::nullopt;
    const std::string what = in.ConsumeRandomLengthString(40);
    const std::string to = in.ConsumeRandomLengthString(8);
    const std::string text = in.ConsumeRemainingBytesAsString();

    LUMVAR_FUZZ_CHECK(text::findText(text, what, start, fold) == modelFind(text, what, start, fold));
    // Pins the default arguments: start at position 1, without case folding.
    LUMVAR_FUZZ_CHECK(text::findText(text, what) == modelFind(text, what, 1, false));
    LUMVAR_FUZZ_CHECK(text::findTextReverse(text, what, std::nullopt, fold) ==
                      modelFindReverse(text, what, std::nullopt, fold));
    LUMVAR_FUZZ_CHECK(text::findTextReverse(text, what, start, fold) ==
                      modelFindReverse(text, what, start, fold));

    // Replace takes the opposite flag to the finds, hence the negation on both sides.
    LUMVAR_FUZZ_CHECK(text::replaceText(text, what, to, start, limit, !fold) ==
                      modelReplace(text, what, to, start, limit, !fold));

    const text::TextList items = text::splitText(text, what, limit);
    LUMVAR_FUZZ_CHECK(items == modelSplit(text, what, limit));
    const text::TextViews views = text::splitTextViews(text, what, limit);
    // The items already matched the model, so equality with them ties the views to the model too.
    LUMVAR_FUZZ_CHECK(views.size() == items.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
        // An empty view is exempt from the range test and may carry whatever data pointer it
        // likes.
        LUMVAR_FUZZ_CHECK(views[i] == items[i]);
        // Views point into the text.
        LUMVAR_FUZZ_CHECK(views[i].empty() ||
                          (views[i].data() >= text.data() &&
                           views[i].data() + views[i].size() <= text.data() + text.size()));
    }

    LUMVAR_FUZZ_CHECK(std::string(text::trimText(text)) == modelTrim(text));
    LUMVAR_FUZZ_CHECK(text::removeSpaces(text) == modelRemoveSpaces(text));
    LUMVAR_FUZZ_CHECK(text::lowerText(text) == modelLower(text));
    LUMVAR_FUZZ_CHECK(text::textToInt(text) == modelTextToInt(text));

    const int n = static_cast<int>(text.size());
    // The sign is tested before the cast, since a negative count would turn into a huge size. A
    // count past the end is clamped: 5 on "abc" gives all three bytes.
    LUMVAR_FUZZ_CHECK(
        text::leftText(text, count) ==
        (count <= 0 ? std::string() : text.substr(0, static_cast<std::size_t>(std::min(count, n)))));
    LUMVAR_FUZZ_CHECK(
        text::rightText(text, count) ==
        (count <= 0 ? std::string() : text.substr(static_cast<std::size_t>(n - std::min(count, n)))));
    // Positions are 1-based. With "abcde", start 4 and count 5, min(5, 5 - 4 + 1) is 2 and
    // substr(3, 2) gives "de". The start > n test also covers empty text, and keeps substr from
    // throwing on an offset beyond the end.
    const std::string mid = (start < 1 || start > n || count <= 0)
                                ? std::string()
                                : text.substr(static_cast<std::size_t>(start - 1),
                                              static_cast<std::size_t>(std::min(count, n - start + 1)));
    LUMVAR_FUZZ_CHECK(text::midText(text, start, count) == mid);
    const std::size_t nul = text.find('\0');
    // Without a NUL, nul is npos and substr yields the whole text.
    LUMVAR_FUZZ_CHECK(text::bytesToText(text) == text.substr(0, nul));
    const int order = text::compareText(text, what);
    const int expected = text < what ? -1 : (text == what ? 0 : 1);  // std::string: unsigned bytes
    // Just the sign of the order is compared; its size is left open.
    LUMVAR_FUZZ_CHECK((order < 0) == (expected < 0) && (order == 0) == (expected == 0));
    LUMVAR_FUZZ_CHECK(text::numberToText(text::textToInt(text)) == std::to_string(text::textToInt(text)));
    return 0;
}
