// The link window's workers for handing a link on, copying and saving a
// downloader's list. They block (programs, the RPC call, the disk) or build
// texts as long as the page, so they never run on the GUI thread; they reach
// the window only through its QPointers, the clipboard in one GUI step, and
// message boxes owned by no window.
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>

#include <algorithm>

#include "gui/gui_thread.h"
#include "gui/qt_text.h"
#include "gui/ui_text.h"
#include "gui/window_ops.h"
#include "core/handoff/file_replace.h"
#include "core/handoff/link_export.h"
#include "core/handoff/handoff_routes.h"
#include "core/handoff/link_handoff.h"
#include "gui/link_window.h"
#include "core/text/excerpt.h"
#include "core/text/codepage.h"
#include "core/text/gbk_literals.h"
#include "core/text/text_ops.h"

namespace lumvar::gui {
namespace {

using Outcome = handoff::HandoffResult::Outcome;

// Details come from outside now and then (aria2's error, a program's name):
// a short excerpt, control bytes escaped.
constexpr std::size_t kDetailExcerptBytes = 200;

// "（aria2，按  handoff-magnet  设置）": the target and the setting that
// chose it; without a setting, the target alone.
std::string targetNote(handoff::HandoffMode mode, std::string_view route) {
    std::string target;
    switch (mode) {
        case handoff::HandoffMode::System: target = translated(text::gbk::kSystemTargetName); break;
        case handoff::HandoffMode::Command: target = translated(text::gbk::kCommandTargetName); break;
        case handoff::HandoffMode::Aria2: target = "aria2"; break;
        case handoff::HandoffMode::Transmission: target = "Transmission"; break;
        case handoff::HandoffMode::Qbittorrent: target = "qBittorrent"; break;
    }
    std::string note = text::concatText(translated(text::gbk::kTargetHead), target);
    if (!route.empty())
        note += text::concatText(translated(text::gbk::kRouteHead), route, translated(text::gbk::kRouteTail));
    return note + translated(text::gbk::kTargetTail);
}

std::string handedOnText(const handoff::HandoffResult& result, std::string_view route) {
    std::string text = text::concatText(translated(text::gbk::kHandedOnText), targetNote(result.mode, route));
    // aria2's gid names the download in aria2, Transmission's hash the
    // torrent; the other targets say nothing worth showing.
    const bool named =
        result.mode == handoff::HandoffMode::Aria2 || result.mode == handoff::HandoffMode::Transmission;
    if (named && !result.detail.empty()) {
        text += text::concatText(result.mode == handoff::HandoffMode::Aria2 ? "  gid " : "  ",
                                 text::quoteExcerpt(result.detail, 60));
    }
    return text;
}

// The allowlist's refusals keep the one message they always had; the link
// itself passed it before the worker started, so it is the real address.
bool refusedByAllowlist(const handoff::HandoffResult& result) {
    return result.real.kind == handoff::RealAddress::Kind::Decoded &&
           !handoff::isHandOffSafe(result.real.address);
}

// Texts are put together and converted in pieces of about this size: the
// page's bytes are never held a second and a third time at once.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// Appends `gbk` to `out` and empties it.
void convertPiece(std::string& gbk, QString& out) {
    out += qtFromGbk(gbk);
    gbk.clear();
}

// Puts `text` on the clipboard in one GUI step, then confirms.
void copyToClipboard(QString text, std::string_view confirmation) {
    runOnGui([&] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    });
    ops::showMessage(translated(confirmation), translated(text::gbk::kFriendlyTitle));
}

// The status line's excerpt of an outside detail: one line's worth.
constexpr std::size_t kStatusExcerptBytes = 80;

std::string reasonText(const handoff::HandoffResult& result) {
    const std::string detail = text::quoteExcerpt(result.detail, kDetailExcerptBytes);
    switch (result.outcome) {
        case Outcome::NoHandler:
            return text::concatText(translated(text::gbk::kNoHandlerText), "(", detail, ")");
        case Outcome::Refused: return text::concatText(translated(text::gbk::kNotHandedOnText), detail);
        default: return text::concatText(translated(text::gbk::kHandOffFailedText), detail);
    }
}

// The path as the file system names it (QFile's encoding of file names).
std::string pathToLocal(const QString& path) {
    const QByteArray local = QFile::encodeName(path);
    return std::string(local.constData(), static_cast<std::size_t>(local.size()));
}

}  // namespace

std::string routeSettingOf(std::string_view link, const handoff::HandoffSettings& settings) {
    const std::string_view kind = handoff::linkKindOf(link);
    const bool routed =
        std::any_of(settings.routes.begin(), settings.routes.end(),
                    [&](const handoff::HandoffRoute& route) { return !kind.empty() && route.kind == kind; });
    return routed ? text::concatText("handoff-", kind) : std::string("handoff");
}

HandOffStatus handOffStatusOf(const handoff::HandoffResult& result, std::string_view route) {
    if (result.handedOn()) return {handedOnText(result, route), kHandedOnColour};
    if (result.outcome == Outcome::Refused && refusedByAllowlist(result)) {
        return {translated(text::gbk::kRefusedLinkText), kHandOffFailedColour};
    }
    const std::string detail = text::quoteExcerpt(result.detail, kStatusExcerptBytes);
    std::string text;
    switch (result.outcome) {
        case Outcome::NoHandler:
            text = text::concatText(translated(text::gbk::kNoHandlerText), "(", detail, ")");
            break;
        case Outcome::Refused:
            text = text::concatText(translated(text::gbk::kNotHandedOnText), detail);
            break;
        default: text = text::concatText(translated(text::gbk::kHandOffFailedText), detail); break;
    }
    // Which downloader failed or refused, so the user knows where to look.
    text += targetNote(result.mode, route);
    if (result.unanswered) text = text::concatText(translated(text::gbk::kHandOffMaybeTakenText), text);
    return {std::move(text), kHandOffFailedColour};
}

void handOffLink(const std::string& link, std::uint64_t serial, const handoff::HandoffSettings& settings,
                 const LinkWindowControls& controls) {
    const handoff::HandoffResult result = handoff::handOff(link, settings);
    const std::string route = routeSettingOf(link, settings);
    const HandOffStatus status = handOffStatusOf(result, route);
    runOnGui([&] {
        if (controls.window) controls.window->handOffEnded(serial, link, status);
    });
    if (result.handedOn()) return;
    if (result.outcome == Outcome::Refused && refusedByAllowlist(result)) {
        ops::showMessage(translated(text::gbk::kRefusedLinkText), translated(text::gbk::kFriendlyTitle));
        return;
    }
    // Nothing is lost: the link, or the address a wrapper carries, is one
    // press away from the clipboard.
    const bool decoded = result.real.kind == handoff::RealAddress::Kind::Decoded;
    std::string message = text::concatText(reasonText(result), targetNote(result.mode, route), "\n",
                                           translated(text::gbk::kCopyInsteadText));
    if (result.unanswered)
        message = text::concatText(translated(text::gbk::kHandOffMaybeTakenText), "\n", message);
    ops::showMessageOfferingCopy(
        message, translated(text::gbk::kFriendlyTitle),
        translated(decoded ? text::gbk::kCopyRealAddressCaption : text::gbk::kCopyLinkCaption),
        decoded ? result.real.address : link);
}

void copySelectedLinks(const LinkRows& rows, const std::vector<RowRange>& ranges, bool several) {
    // One rule for every copy: control bytes inside a link become spaces.
    std::size_t bytes = 0;
    for (const RowRange& range : ranges) {
        for (int r = range.first; r <= range.last && static_cast<std::size_t>(r) < rows.shownSize(); ++r) {
            bytes += rows.shownRow(static_cast<std::size_t>(r)).link.size() + 1;
        }
    }
    QString text;
    text.reserve(static_cast<qsizetype>(bytes));
    std::string piece;
    bool any = false;
    for (const RowRange& range : ranges) {
        for (int r = range.first; r <= range.last && static_cast<std::size_t>(r) < rows.shownSize(); ++r) {
            const std::string_view link = rows.shownRow(static_cast<std::size_t>(r)).link;
            if (link.empty()) continue;  // a separator
            if (any) piece += '\n';
            site::appendCopiedLink(piece, link);
            any = true;
            if (piece.size() >= kPieceBytes) convertPiece(piece, text);
        }
    }
    if (!any) {
        // Nothing to copy: the clipboard keeps what it holds.
        ops::showMessage(translated(text::gbk::kNothingToCopyText), translated(text::gbk::kFriendlyTitle));
        return;
    }
    convertPiece(piece, text);
    copyToClipboard(std::move(text), several ? text::gbk::kCopiedSelectedText : text::gbk::kCopiedOneText);
}

void copyAllLinkRows(const LinkRows& rows, int shown) {
    // Every row up to the last one shown, the folded ones too: the copied
    // text is the page's, whatever the list folds.
    const std::size_t shownCount = std::min(rows.shownSize(), static_cast<std::size_t>(std::max(shown, 0)));
    const std::size_t count = shownCount == rows.shownSize() ? rows.size()
                              : shownCount == 0              ? 0
                                                             : rows.shownIndex(shownCount - 1) + 1;
    bool any = false;
    for (std::size_t r = 0; r < count && !any; ++r) any = !rows.row(r).separator;
    if (!any) {
        ops::showMessage(translated(text::gbk::kNothingToCopyText), translated(text::gbk::kFriendlyTitle));
        return;
    }
    // Room for the whole text at once: a GBK byte gives at most one UTF-16
    // unit, and growing a string of a page's size copies it.
    std::size_t bytes = 0;
    for (std::size_t r = 0; r < count; ++r) {
        const site::LinkRow row = rows.row(r);
        bytes += row.separator ? 4 : row.title.size() + row.link.size() + 4;
    }
    QString text;
    text.reserve(static_cast<qsizetype>(bytes));
    std::string piece;
    for (std::size_t r = 0; r < count; ++r) {
        site::appendCopyAllLine(piece, rows.row(r));
        if (piece.size() >= kPieceBytes) convertPiece(piece, text);
    }
    convertPiece(piece, text);
    copyToClipboard(std::move(text), text::gbk::kCopiedAllText);
}

void saveDownloadList(const LinkRows& rows, const std::vector<RowRange>& ranges, const QString& path,
                      const handoff::HandoffSettings& settings, handoff::ExportFormat format) {
    // The list is made in pieces: one piece's links are copied at a time.
    // Refused links are only counted: a page of millions of them would
    // otherwise hold each with its reason.
    std::size_t refused = 0;
    std::size_t links = 0;
    std::string text;
    std::vector<std::string> piece;
    // The other formats are one document each: built whole, from views.
    std::vector<handoff::ExportLink> exported;
    const auto writePiece = [&] {
        handoff::DownloadList part = handoff::downloadListOf(piece, handoff::ListedAddress::Real, settings);
        // Downloaders read their lists as UTF-8.
        text += text::gbkToUtf8(part.text);
        refused += part.refused.size();
        piece.clear();
    };
    for (const RowRange& range : ranges) {
        for (int r = range.first; r <= range.last && static_cast<std::size_t>(r) < rows.shownSize(); ++r) {
            const site::LinkRow row = rows.shownRow(static_cast<std::size_t>(r));
            if (row.link.empty()) continue;
            ++links;
            if (format != handoff::ExportFormat::List) {
                exported.push_back({row.number, row.title, row.link});
                continue;
            }
            piece.emplace_back(row.link);
            if (piece.size() >= 4096) writePiece();
        }
    }
    if (format == handoff::ExportFormat::List) {
        writePiece();
    } else {
        handoff::ExportedLinks document = handoff::exportLinks(exported, format, true, settings);
        text = std::move(document.text);
        refused = document.refused.size();
    }
    // Written whole or not at all: the old file stays as it was on any failure.
    if (const std::string error = handoff::replaceFile(pathToLocal(path), text); !error.empty()) {
        ops::showMessage(text::concatText(translated(text::gbk::kSaveFailedText),
                                          text::quoteExcerpt(text::utf8ToGbk(error), kDetailExcerptBytes)),
                         translated(text::gbk::kFriendlyTitle));
        return;
    }
    std::string message = text::concatText(translated(text::gbk::kSavedHead),
                                           text::numberToText(static_cast<std::int32_t>(links - refused)),
                                           translated(text::gbk::kSavedTail));
    if (refused > 0) {
        message += text::concatText("\n", translated(text::gbk::kSkippedHead),
                                    text::numberToText(static_cast<std::int32_t>(refused)),
                                    translated(text::gbk::kSkippedTail));
    }
    ops::showMessage(message, translated(text::gbk::kFriendlyTitle));
}

}  // namespace lumvar::gui
