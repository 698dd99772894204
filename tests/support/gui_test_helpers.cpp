/*
 * Lets a test watch and answer real widgets while Qt's event loop runs. Waiting goes through
 * QTest::qWaitFor, which keeps processing events, while message boxes are found by scanning the
 * application's top-level widgets. dismissNextMessageBox() works by timer instead: it must be
 * called before the code that opens a modal box, whose own event loop then fires the timer.
 */
#include "tests/support/gui_test_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include "gui/qt_text.h"

namespace lumvar {

// The channels are cast to int because byte-sized values would print as characters.
void PrintTo(const gui::Colour& colour, std::ostream* out) {
    *out << "rgb(" << int(colour.red) << ", " << int(colour.green) << ", " << int(colour.blue) << ")";
}

}  // namespace lumvar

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

// Looks once, then re-arms itself every 10 ms until a box shows or the deadline passes. On expiry
// `seen` keeps its old values; until then it must stay alive, as the timer holds the bare pointer.
void dismissWhenShown(MessageSeen* seen, QDeadlineTimer deadline) {
    QMessageBox* box = visibleMessageBox();
    if (box == nullptr) {
        if (!deadline.hasExpired()) {
            QTimer::singleShot(10, [seen, deadline] { dismissWhenShown(seen, deadline); });
        }
        return;
    }
    // Everything is read before the button is pressed, since the box may be gone afterwards.
    if (seen != nullptr) {
        seen->text = gui::gbkFromQt(box->text());
        seen->title = gui::gbkFromQt(box->windowTitle());
        seen->icon = box->icon();
        seen->buttonCount = static_cast<int>(box->buttons().size());
    }
    // button() returns null for a box without an OK button; such a box is closed instead.
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
    } else {
        box->close();
    }
}

}  // namespace

QMessageBox* waitForMessageBox(int timeoutMs) {
    // Set by the condition itself on each check, so it is still null after a timeout.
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

std::string gbkTextOf(const QLabel* label) { return gui::gbkFromQt(label->text()); }

gui::Colour colourOf(const QLabel* label) {
    const QColor colour = label->palette().color(QPalette::WindowText);
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

gui::Timings fastTimings() {
    using std::chrono::milliseconds;
    // Delays not set below keep their defaults.
    gui::Timings timings;
    timings.pageSettle = milliseconds(5);
    timings.finalStatusDelay = milliseconds(5);
    timings.updateNoticeDelay = milliseconds(5);
    timings.updateCloseDelay = milliseconds(5);
    timings.indicatorPause = milliseconds(2);
    return timings;
}

}  // namespace lumvar::testing
