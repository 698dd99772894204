/*
 * Compares the pixels each direct child's text needs, taken from the control's own font metrics,
 * with the size it has now, so the window must be laid out before the check. Each control that
 * fails is turned into a readable line by describe. ScopedAppFont swaps the application-wide font,
 * which those metrics then reflect.
 */
#include "tests/support/window_fit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lumvar::testing {

namespace {

// Room a push button's bevel and focus frame take beside its text.
constexpr int kButtonPadding = 8;

// The arg calls apply to the last literal alone, before the pieces are joined, so a "%1" in the
// control's text is printed as it stands.
std::string describe(const QWidget& control, const QString& text, QSize need) {
    const QRect r = control.geometry();
    return (QString::fromLatin1(control.metaObject()->className()) + QStringLiteral(" \"") + text +
            QStringLiteral("\" needs %1x%2, has %3x%4 at (%5,%6)")
                .arg(need.width())
                .arg(need.height())
                .arg(r.width())
                .arg(r.height())
                .arg(r.x())
                .arg(r.y()))
        .toStdString();
}

}  // namespace

std::vector<std::string> clippedControls(const QWidget& window) {
    std::vector<std::string> clipped;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        // Deeper descendants are skipped because geometry() is relative to the parent and compares
        // with window.rect() only for direct children. isVisibleTo also works while the window
        // itself is not shown.
        if (!control->isVisibleTo(&window) || control->parentWidget() != &window) continue;
        QString text;
        QSize need;
        QSize has = control->size();
        const QFontMetrics metrics = control->fontMetrics();
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            text = label->text();
            need = {metrics.horizontalAdvance(text), metrics.height()};
            has = label->contentsRect().size();
        } else if (const auto* button = qobject_cast<const QPushButton*>(control)) {
            text = button->text();
            // A text 60 pixels wide needs a button of 76.
            need = {metrics.horizontalAdvance(text) + 2 * kButtonPadding, metrics.height()};
        } else if (const auto* box = qobject_cast<const QLineEdit*>(control)) {
            text = box->text();
            need = {metrics.horizontalAdvance(text), metrics.height() + 4};
        } else {
            // No text is measured here, so only lying outside the window can fail such a widget.
            need = {0, 0};
        }
        if (need.width() > has.width() || need.height() > has.height() ||
            !window.rect().contains(control->geometry())) {
            clipped.push_back(describe(*control, text, need));
        }
    }
    return clipped;
}

ScopedAppFont::ScopedAppFont(double points) : m_saved(QApplication::font()) {
    QFont font = m_saved;
    font.setPointSizeF(points);
    QApplication::setFont(font);
}

ScopedAppFont::~ScopedAppFont() { QApplication::setFont(m_saved); }

}  // namespace lumvar::testing
