#include "tests/support/gui_test_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include "app/qt_text.h"

namespace lumvar::testing {

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

namespace {

QMessageBox* visibleMessageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

void dismissWhenShown(MessageSeen* seen, QDeadlineTimer deadline) {
    QMessageBox* box = visibleMessageBox();
    if (box == nullptr) {
        if (!deadline.hasExpired()) {
            QTimer::singleShot(10, [seen, deadline] { dismissWhenShown(seen, deadline); });
        }
        return;
    }
    if (seen != nullptr) {
        seen->text = gbkFromQt(box->text());
        seen->title = gbkFromQt(box->windowTitle());
        seen->icon = box->icon();
        seen->buttonCount = static_cast<int>(box->buttons().size());
    }
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
    } else {
        box->close();
    }
}

}  // namespace

QMessageBox* waitForMessageBox(int timeoutMs) {
    QMessageBox* found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = visibleMessageBox()) != nullptr; }, timeoutMs);
    return found;
}

int visibleMessageBoxCount() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) ++count;
    }
    return count;
}

void dismissNextMessageBox(MessageSeen* seen, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QTimer::singleShot(10, [seen, deadline] { dismissWhenShown(seen, deadline); });
}

std::string gbkTextOf(const QLabel* label) { return gbkFromQt(label->text()); }

int rgbOf(const QLabel* label) {
    const QColor colour = label->palette().color(QPalette::WindowText);
    return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}

}  // namespace lumvar::testing
