#include "gui/window_layout.h"

#include <QAbstractButton>
#include <QApplication>

#include <algorithm>
#include <cmath>

namespace lumvar::layout {

namespace {
// Qt's own default application font on a desktop without settings; the
// windows' pixel design was made against it.
constexpr double kDefaultPointSize = 9.0;
constexpr int kButtonTextMargin = 8;

// A row without spacing of its own, starting `left` pixels in.
QHBoxLayout* rowFrom(int left) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(left);
    return row;
}

}  // namespace

void holdSize(QWidget* widget, QSize designed) {
    QSize need = widget->sizeHint();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        // The style's hint leaves the text touching the bevel; keep some air.
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        need.rwidth() = std::max(need.width(), text + 2 * kButtonTextMargin);
    }
    widget->setMinimumSize(designed.expandedTo(need));
    widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void addRowAt(QVBoxLayout* column, int left, std::initializer_list<QWidget*> widgets, int gap, int right) {
    QHBoxLayout* row = rowFrom(left);
    for (QWidget* widget : widgets) {
        if (widget != *widgets.begin()) row->addSpacing(gap);
        row->addWidget(widget);
    }
    row->addStretch(1);
    if (right > 0) row->addSpacing(right);
    column->addLayout(row);
}

void addFillingRow(QVBoxLayout* column, int left, QWidget* widget, int right) {
    QHBoxLayout* row = rowFrom(left);
    row->addWidget(widget, 1);
    row->addSpacing(right);
    column->addLayout(row, 1);
}

QVBoxLayout* windowColumn(QWidget* window, int top, int bottom) {
    auto* column = new QVBoxLayout(window);
    column->setSpacing(0);
    column->setContentsMargins(0, top, 0, bottom);
    return column;
}

int scaledPixels(int pixels) {
    const double points = QApplication::font().pointSizeF();
    if (points <= 0) return pixels;  // a pixel-sized application font: keep the design
    return static_cast<int>(std::lround(pixels * points / kDefaultPointSize));
}

}  // namespace lumvar::layout
