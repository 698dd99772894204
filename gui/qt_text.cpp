#include "gui/qt_text.h"

#include "core/text/codepage.h"

namespace lumvar {

QString qtFromGbk(std::string_view gbk) {
    if (gbk.empty()) return {};
    const Bytes wide = ansiToWide(gbk, kCodePageGbk);
    // The buffer ends in one zero code unit, which the QString leaves out.
    const auto units = static_cast<qsizetype>(wide.size() / 2);
    if (units <= 1) return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(wide.data()), units - 1);
}

std::string gbkFromQt(const QString& text) {
    if (text.isEmpty()) return {};
    Bytes wide(reinterpret_cast<const char*>(text.utf16()), static_cast<std::size_t>(text.size()) * 2);
    wide.append(2, '\0');
    return wideToNarrow(wide, kCodePageGbk);
}

}  // namespace lumvar
