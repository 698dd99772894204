// Checks that a window shows its texts whole, for the layout tests at larger
// fonts.
#pragma once

#include <QFont>
#include <QWidget>

#include <string>
#include <vector>

namespace lumvar::testing {

// Every visible label, button and line edit of `window` whose text (or, for
// an empty edit box, one line of text) does not fit inside it, or that does
// not lie wholly inside the window's client area: one description each.
// Empty when everything fits.
[[nodiscard]] std::vector<std::string> clippedControls(const QWidget& window);

// Sets the application font to `points` for the life of the object, so that
// windows built meanwhile use it; restores the old font after.
class ScopedAppFont {
public:
    explicit ScopedAppFont(double points);
    ~ScopedAppFont();
    ScopedAppFont(const ScopedAppFont&) = delete;
    ScopedAppFont& operator=(const ScopedAppFont&) = delete;

private:
    QFont m_saved;
};

}  // namespace lumvar::testing
