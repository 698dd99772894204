#include "app/window_geometry.h"

#include <QScreen>
#include <QWidget>

namespace lumvar {

void placeCentred(QWidget& window, int outerWidth, int outerHeight) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const int frameWidth = frame.width() - client.width();
    const int frameHeight = frame.height() - client.height();
    window.resize(outerWidth - frameWidth, outerHeight - frameHeight);

    const QScreen* screen = window.screen();
    if (screen == nullptr) return;
    const QRect area = screen->geometry();
    window.move(area.x() + (area.width() - outerWidth) / 2,
                area.y() + (area.height() - outerHeight) / 2);
}

}  // namespace lumvar
