// The window and control operations: the only way workers change widgets.
//
// Texts are GBK. Controls are named by QPointer, taken on the GUI thread when
// the window is built: an operation on a control whose window has been closed
// (and so destroyed) is dropped, and one that reads gives the empty value.
//
// Called on a worker, an operation runs on the GUI thread and the worker goes
// on once it has been applied; called on the GUI thread it runs at once (see
// gui_thread.h). `batch` applies a group of operations as one step, so no
// other change can land between them.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lumvar::gui {

// A text colour, each part 0 to 255.
struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};
inline constexpr Colour kRed{255, 0, 0};

}  // namespace lumvar::gui

namespace lumvar::gui::ops {

void batch(const std::function<void()>& operations);

void setText(const QPointer<QLabel>& label, std::string_view text);
// The label's tooltip (GBK); empty: none.
void setToolTip(const QPointer<QLabel>& label, std::string_view text);
void setText(const QPointer<QLineEdit>& box, std::string_view text);
[[nodiscard]] std::string text(const QPointer<QLineEdit>& box);
void setTextColour(const QPointer<QLabel>& label, Colour colour);
// A disabled window takes no keyboard or mouse input.
void setDisabled(const QPointer<QWidget>& window, bool disabled);

// A message box with the question icon and one OK button, owned by no window;
// returns once it is dismissed. On the GUI thread it blocks input to the
// program's windows until then; asked for by a worker, it blocks only that
// worker while the GUI thread keeps serving every window (over a modal window
// the box is modal too, or that window would block it).
void showMessage(std::string_view text, std::string_view title);
// showMessage for a box that belongs to `owner`: a child window of it, modal
// to it alone and kept above it by the window manager until it is answered;
// closing `owner` closes the box too. True once the box was answered (every
// way of closing it counts); false when `owner` closed first or was gone.
bool showMessageOver(const QPointer<QWidget>& owner, std::string_view text, std::string_view title);
// showMessage with a second button, `copyCaption`, that puts `copyText` on
// the clipboard (as setClipboardText does) and closes the box. Enter and Esc
// press OK, which leaves the clipboard alone.
void showMessageOfferingCopy(std::string_view text, std::string_view title, std::string_view copyCaption,
                             std::string_view copyText);

// Shows a top-level window. Modal: the program's other windows take no input
// (they still repaint and take workers' changes) until it is closed; only then
// does this return. GUI thread only.
void openWindow(QWidget* window, bool modal);

// Hands an address to the system's URL handler: xdg-open is started directly
// with the address as its one argument, no shell in between.
void openAddress(std::string_view address);

// Puts the text on the clipboard as Unicode; nothing happens without one.
void setClipboardText(std::string_view text);

// Posts a close request for the window and returns at once.
void requestClose(const QPointer<QWidget>& window);

}  // namespace lumvar::gui::ops
