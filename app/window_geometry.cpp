/*
 * Sizes and centres a window by its outer frame. placeCentred does this at once and, if the frame
 * still measures zero, leaves a FrameWatcher behind that repeats it when the frame is known.
 */
#include "app/window_geometry.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace lumvar {

namespace {

QSize frameExtent(const QWidget& window) {
    return window.frameGeometry().size() - window.geometry().size();
}

void place(QWidget& window, QSize outer) {
    const QSize frame = frameExtent(window);
    const QSize client = (outer - frame).expandedTo(window.minimumSizeHint());
    // Equal limits mean a fixed size, which resize cannot leave, so the limits themselves are
    // changed.
    if (window.minimumSize() == window.maximumSize()) {
        window.setFixedSize(client);
    } else {
        window.resize(client);
    }
    const QScreen* screen = window.screen();
    if (screen == nullptr) return;
    const QRect area = screen->geometry();
    // For an outer size of 900 × 620 and a frame of 10 × 30 the client is 890 × 590, and on a 1920
    // × 1080 screen starting at 0, 0 the corner lands at 510, 230. A client enlarged to its
    // minimum hint is centred by that larger size.
    const QSize actual = client + frame;
    // A top-level widget's position is that of its frame.
    window.move(area.x() + (area.width() - actual.width()) / 2,
                area.y() + (area.height() - actual.height()) / 2);
}

// Waits for the frame a window manager adds after mapping and places the
// window once more with it; then removes itself.
class FrameWatcher final : public QObject {
public:
    FrameWatcher(QWidget& window, QSize outer) : QObject(&window), m_outer(outer) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::WindowActivate) {
            return false;
        }
        auto* window = static_cast<QWidget*>(watched);
        if (frameExtent(*window).isNull()) return false;
        // Removed first, because place moves and resizes the window and would bring those events
        // back into this filter.
        window->removeEventFilter(this);
        place(*window, m_outer);
        deleteLater();
        return false;
    }

private:
    QSize m_outer;
};

}  // namespace

void placeCentred(QWidget& window, int outerWidth, int outerHeight) {
    const QSize outer(outerWidth, outerHeight);
    place(window, outer);
    if (frameExtent(window).isNull()) new FrameWatcher(window, outer);
}

}  // namespace lumvar
