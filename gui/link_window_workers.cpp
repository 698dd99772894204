// handOffLink and saveDownloadList: the link window's workers for handing a
// link on and saving a downloader's list. Both block (programs, the RPC call,
// the disk), so they never run on the GUI thread; they reach the window only
// through its QPointers and message boxes owned by no window.
#include <QSaveFile>

#include "gui/qt_text.h"
#include "gui/window_ops.h"
#include "core/handoff/link_export.h"
#include "core/handoff/link_handoff.h"
#include "gui/link_window.h"
#include "core/text/codepage.h"
#include "core/text/excerpt.h"
#include "core/text/gbk_literals.h"
#include "core/text/text_ops.h"

namespace lumvar {
namespace {

using Outcome = HandoffResult::Outcome;

// Details come from outside now and then (aria2's error, a program's name):
// a short excerpt, control bytes escaped.
constexpr std::size_t kDetailExcerptBytes = 200;

std::string handedOnText(const HandoffResult& result) {
    // aria2's gid names the download in aria2; the other targets say nothing
    // worth showing.
    if (result.mode == HandoffMode::Aria2 && !result.detail.empty()) {
        return concatText(gbk::kHandedOnText, "  gid ", quoteExcerpt(result.detail, 40));
    }
    return std::string(gbk::kHandedOnText);
}

// The allowlist's refusals keep the one message they always had; the link
// itself passed it before the worker started, so it is the real address.
bool refusedByAllowlist(const HandoffResult& result) {
    return result.real.kind == RealAddress::Kind::Decoded && !isHandOffSafe(result.real.address);
}

std::string reasonText(const HandoffResult& result) {
    const std::string detail = quoteExcerpt(result.detail, kDetailExcerptBytes);
    switch (result.outcome) {
    case Outcome::NoHandler:
        return concatText(gbk::kNoHandlerText, "(", detail, ")");
    case Outcome::Refused:
        return concatText(gbk::kNotHandedOnText, detail);
    default:
        return concatText(gbk::kHandOffFailedText, detail);
    }
}

}  // namespace

void handOffLink(const std::string& link, const HandoffSettings& settings, const LinkWindowControls& controls) {
    const HandoffResult result = handOff(link, settings);
    if (result.handedOn()) {
        ops::setText(controls.linkStatusLabel, handedOnText(result));
        return;
    }
    if (result.outcome == Outcome::Refused && refusedByAllowlist(result)) {
        ops::showMessage(gbk::kRefusedLinkText, gbk::kFriendlyTitle);
        return;
    }
    // Nothing is lost: the link, or the address a wrapper carries, is one
    // press away from the clipboard.
    const bool decoded = result.real.kind == RealAddress::Kind::Decoded;
    ops::showMessageOfferingCopy(concatText(reasonText(result), "\n", gbk::kCopyInsteadText), gbk::kFriendlyTitle,
                                 decoded ? gbk::kCopyRealAddressCaption : gbk::kCopyLinkCaption,
                                 decoded ? result.real.address : link);
}

void saveDownloadList(const std::vector<std::string>& links, const QString& path) {
    const DownloadList list = downloadListOf(links, true);
    // Downloaders read their lists as UTF-8.
    const std::string text = gbkToUtf8(list.text);
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(text.data(), static_cast<qint64>(text.size())) ==
                             static_cast<qint64>(text.size()) &&
                         file.commit();
    if (!written) {
        ops::showMessage(concatText(gbk::kSaveFailedText, quoteExcerpt(gbkFromQt(file.errorString()),
                                                                        kDetailExcerptBytes)),
                         gbk::kFriendlyTitle);
        return;
    }
    std::string message = concatText(gbk::kSavedHead, numberToText(static_cast<std::int32_t>(links.size() - list.refused.size())),
                                     gbk::kSavedTail);
    if (!list.refused.empty()) {
        message += concatText("\n", gbk::kSkippedHead, numberToText(static_cast<std::int32_t>(list.refused.size())),
                              gbk::kSkippedTail);
    }
    ops::showMessage(message, gbk::kFriendlyTitle);
}

}  // namespace lumvar
