// The language of the windows' texts.
//
// The program's texts are its Chinese GBK constants (core/text/
// gbk_literals.h); a text is translated where it is shown, through Qt's
// translation system, from the English catalogue built from
// gui/translations/lumvar_en.ts. Without the catalogue installed (Chinese, the
// default) every text stays byte for byte what it is. Texts composed of
// several constants and numbers translate each constant in its place.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "core/settings/settings.h"

namespace lumvar::gui {

// Installs the English catalogue for English, removes it for Chinese; System
// must be resolved first (resolvedLanguage). True when the language is in
// force. GUI thread, before the windows are built (texts already shown stay).
bool useLanguage(settings::Language language);

// The language in force: Chinese or English.
[[nodiscard]] settings::Language languageInUse();

// The text to show for one of the program's GBK constants: the constant
// itself, or its translation as GBK. Any thread. A text that is no
// constant of the catalogue comes back unchanged.
[[nodiscard]] std::string translated(std::string_view gbkText);

// The same as a Qt string, for a widget.
[[nodiscard]] QString translatedQt(std::string_view gbkText);

}  // namespace lumvar::gui
