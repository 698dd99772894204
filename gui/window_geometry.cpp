#include "gui/window_geometry.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "gui/frame_extents.h"

namespace lumvar::gui {

namespace {

bool isFramed(const QWidget& window) { return !frameExtents(window).isNull(); }

// Where a frame of `size` goes: centred on the screen, or, where that would
// cross into a panel or off the screen, centred in the screen's free area;
// never with its title bar above that area or its left edge beside it.
QPoint framePosition(const QScreen& screen, QSize size) {
    const QRect whole = screen.geometry();
    const QRect free = screen.availableGeometry();
    const QRect centred(whole.x() + (whole.width() - size.width()) / 2,
                        whole.y() + (whole.height() - size.height()) / 2, size.width(), size.height());
    if (free.contains(centred)) return centred.topLeft();
    return {free.x() + std::max(0, (free.width() - size.width()) / 2),
            free.y() + std::max(0, (free.height() - size.height()) / 2)};
}

void place(QWidget& window, QSize outer) {
    const QMargins frame = frameExtents(window);
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize least = window.minimumSizeHint();
    QSize client = outer - frameSize;
    // Texts that need more than the design (a larger font, longer words)
    // make the window as large as its layout's design at that font.
    const QSize designed = window.sizeHint();
    if (designed.width() > outer.width()) client.setWidth(designed.width());
    if (designed.height() > outer.height()) client.setHeight(designed.height());
    client = client.expandedTo(least);
    const QScreen* screen = window.screen();
    // A window larger than the screen's free area gives up what it has too
    // much, down to its minimum.
    if (screen != nullptr)
        client = client.boundedTo(screen->availableGeometry().size() - frameSize).expandedTo(least);
    if (window.minimumSize() == window.maximumSize()) window.setFixedSize(client);
    if (screen == nullptr) {
        window.resize(client);
        return;
    }
    // The client area is placed, not the frame: where a window manager puts
    // a frame for a requested frame position differs between managers, and
    // Qt may not know the frame yet.
    const QPoint at = framePosition(*screen, client + frameSize);
    window.setGeometry(at.x() + frame.left(), at.y() + frame.top(), client.width(), client.height());
}

// Waits for the frame a window manager adds after mapping and places the
// window once more with it; then removes itself. The window manager's move
// and its frame-extents property arrive in no fixed order, so besides the
// window's move, resize and activation events a timer looks again for a
// while; a window that stays frameless is left as it is.
class FrameWatcher final : public QObject {
public:
    FrameWatcher(QWidget& window, QSize outer) : QObject(&window), m_window(window), m_outer(outer) {
        window.installEventFilter(this);
        m_timer.setInterval(kLookEveryMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (++m_looks == kLooks) {
                finish();
            } else {
                placeOnceFramed();
            }
        });
        m_timer.start();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate) {
            placeOnceFramed();
        }
        return false;
    }

private:
    static constexpr int kLookEveryMs = 50;
    static constexpr int kLooks = 60;

    void placeOnceFramed() {
        if (m_done || !isFramed(m_window)) return;
        finish();  // first: placing moves the window, which comes back here
        place(m_window, m_outer);
    }

    void finish() {
        m_done = true;
        m_timer.stop();
        m_window.removeEventFilter(this);
        deleteLater();
    }

    QWidget& m_window;
    QSize m_outer;
    QTimer m_timer;
    int m_looks = 0;
    bool m_done = false;
};

}  // namespace

void placeCentred(QWidget& window, int outerWidth, int outerHeight) {
    const QSize outer(outerWidth, outerHeight);
    place(window, outer);
    if (!isFramed(window)) new FrameWatcher(window, outer);
}

}  // namespace lumvar::gui
