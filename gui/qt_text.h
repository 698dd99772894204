// The one boundary between GBK texts and Qt strings.
//
// The core keeps texts as GBK bytes; widgets show QStrings. A GBK byte
// sequence that is not a valid character shows as U+FFFD; a character that
// GBK cannot hold comes back as "?".
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace lumvar::gui {

[[nodiscard]] QString qtFromGbk(std::string_view gbk);
[[nodiscard]] std::string gbkFromQt(const QString& text);

}  // namespace lumvar::gui
