// Building the two windows on Qt layouts that reproduce their pixel design at
// the default font and make room where a larger font needs it.
//
// A designed size is the floor: a control gets its designed size, or the room
// its content asks for (its size hint) where that is more, so no text is cut.
// GUI thread only.
#pragma once

#include <QBoxLayout>
#include <QFont>
#include <QSize>
#include <QWidget>

#include <initializer_list>

namespace lumvar::gui::layout {

// Pins `widget` at `designed` or at its size hint where that is larger, in
// each direction; the layout neither stretches nor squeezes it. A button's
// text keeps 8 pixels of air on either side.
void holdSize(QWidget* widget, QSize designed);

// Adds to `column` a row holding `widgets` from `left` pixels in, `gap`
// pixels apart, each of its own size, the rest of the row empty; at least
// `right` pixels of it stay empty when a larger font widens the widgets.
void addRowAt(QVBoxLayout* column, int left, std::initializer_list<QWidget*> widgets, int gap = 0,
              int right = 0);

// Adds to `column` (a windowColumn) a row in which `widget`, `left` pixels
// in, has its `designed` size while the window's client area holds the
// design, and beyond the design the width and height the window has more.
// A smaller client area (a window manager's frame) first takes up the room
// the design leaves empty: the `right` pixels beside the widget and the
// column's bottom margin. Only what would still not fit is taken from the
// widget, so every other control keeps its designed place.
void addFillingRow(QVBoxLayout* column, int left, QWidget* widget, QSize designed, int right);

// A top-level column: the given margins, no spacing of its own (gaps are
// added where they fall). The window's minimum is the layout's less the
// bottom margin (a window may end right below its last control), unless the
// window sets one of its own (a fixed size); its size hint is the designed
// client area at the current font.
[[nodiscard]] QVBoxLayout* windowColumn(QWidget* window, int top, int bottom);

// `pixels` at the toolkit's default 9 pt application font, in proportion to
// the application font otherwise: the windows' labels grow with the font the
// user chose for every other control.
[[nodiscard]] int scaledPixels(int pixels);

}  // namespace lumvar::gui::layout
