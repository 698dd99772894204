#include "gui/qt_text.h"

#include "core/text/codepage.h"

namespace lumvar::gui {

QString qtFromGbk(std::string_view gbk) {
    if (gbk.empty()) return {};
    const text::Bytes wide = text::ansiToWide(gbk, text::kCodePageGbk);
    // The buffer ends in one zero code unit, which the QString leaves out.
    const auto units = static_cast<qsizetype>(wide.size() / 2);
    if (units <= 1) return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(wide.data()), units - 1);
}

std::string gbkFromQt(const QString& text) {
    if (text.isEmpty()) return {};
    text::Bytes wide(reinterpret_cast<const char*>(text.utf16()), static_cast<std::size_t>(text.size()) * 2);
    wide.append(2, '\0');
    return text::wideToNarrow(wide, text::kCodePageGbk);
}

}  // namespace lumvar::gui
