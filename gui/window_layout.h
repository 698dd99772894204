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

namespace lumvar::layout {

// Pins `widget` at `designed` or at its size hint where that is larger, in
// each direction; the layout neither stretches nor squeezes it. A button's
// text keeps 8 pixels of air on either side.
void holdSize(QWidget* widget, QSize designed);

// Adds to `column` a row holding `widgets` from `left` pixels in, `gap`
// pixels apart, each of its own size, the rest of the row empty; at least
// `right` pixels of it stay empty when a larger font widens the widgets.
void addRowAt(QVBoxLayout* column, int left, std::initializer_list<QWidget*> widgets, int gap = 0,
              int right = 0);

// Adds to `column` a row in which `widget` takes the width between `left`
// and `right` pixels of margin, and the height the column has to spare.
void addFillingRow(QVBoxLayout* column, int left, QWidget* widget, int right);

// A top-level column: the given margins, no spacing of its own (gaps are
// added where they fall). The window's minimum is the layout's, unless the
// window sets one of its own (a fixed size).
[[nodiscard]] QVBoxLayout* windowColumn(QWidget* window, int top, int bottom);

// `pixels` at the toolkit's default 9 pt application font, in proportion to
// the application font otherwise: the windows' labels grow with the font the
// user chose for every other control.
[[nodiscard]] int scaledPixels(int pixels);

}  // namespace lumvar::layout
