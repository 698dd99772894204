/*
 * Works out how thick the window manager's frame is on each side of a window. frameExtents asks
 * the X server first and, when readX11Extents gives false, subtracts Qt's two rectangles in fromQt
 * instead. The X11 path is compiled in only with LUMVAR_HAVE_XCB and Qt's xcb feature, and each
 * property read waits for the server's reply.
 */
#include "gui/frame_extents.h"

#include <QGuiApplication>
#include <QWidget>

#if LUMVAR_HAVE_XCB && QT_CONFIG(xcb)
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace lumvar::gui {

namespace {

// QRect::right() and bottom() are one less than left + width and top + height, but both rectangles
// share that offset, so it cancels: a frame right of 507 and a client right of 503 give 4.
QMargins fromQt(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

#if LUMVAR_HAVE_XCB && QT_CONFIG(xcb)
// xcb hands out replies allocated with malloc, so they must go back through free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t frameExtentsAtom(xcb_connection_t* connection) {
    static constexpr char kName[] = "_NET_FRAME_EXTENTS";
    // Interned once per process: atoms live as long as the X server.
    static const xcb_atom_t atom = [connection] {
        const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(kName), kName), nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }();
    return atom;
}

// The property as left, right, top, bottom; nothing when it is not set.
bool readX11Extents(const QWidget& window, QMargins* extents) {
    // Other platforms (offscreen among them) may answer for X11 as well
    // without a connection of their own.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return false;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // winId() would create a native window for a widget that has none yet; the attribute test
    // keeps this query free of that side effect.
    if (x11 == nullptr || !window.testAttribute(Qt::WA_WState_Created)) return false;
    xcb_connection_t* connection = x11->connection();
    if (connection == nullptr) return false;
    const xcb_atom_t atom = frameExtentsAtom(connection);
    if (atom == XCB_ATOM_NONE) return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // Four 32-bit values make 16 bytes; an unset property comes back with format 0 and fails here.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
        return false;
    }
    // The property's order differs from QMargins' left, top, right, bottom, hence index 2 before
    // 1: values 4, 5, 30, 6 become QMargins(4, 30, 5, 6).
    const auto* value = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    *extents = QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]), static_cast<int>(value[1]),
                        static_cast<int>(value[3]));
    return true;
}
#endif

}  // namespace

QMargins frameExtents(const QWidget& window) {
#if LUMVAR_HAVE_XCB && QT_CONFIG(xcb)
    QMargins extents;
    if (readX11Extents(window, &extents)) return extents;
#endif
    return fromQt(window);
}

}  // namespace lumvar::gui
