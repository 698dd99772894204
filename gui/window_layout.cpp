#include "gui/window_layout.h"

#include <QAbstractButton>
#include <QApplication>

#include <algorithm>
#include <cmath>
#include <map>

namespace lumvar::gui::layout {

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

// A column that lays its rows out for the designed client area when the
// window's is smaller but the controls still fit, so that only the margins
// the design leaves empty give way: first the filling row's right margin and
// the bottom margin, then the filling widget. The area outside the window
// that this lays out is empty margin.
class DesignedColumn final : public QVBoxLayout {
public:
    explicit DesignedColumn(QWidget* window) : QVBoxLayout(window) {}

    void setFiller(QWidget* widget, QSize designed, int left, int right) {
        m_filler = widget;
        m_designed = designed;
        m_left = left;
        m_right = right;
        invalidate();
    }

    QSize sizeHint() const override { return designedSize(); }

    // A row's empty right margin (its room beside the window's edge).
    void setRightMargin(const QLayout* row, int right) { m_rightMargins[row] = right; }

    // The window may end right below the last control and, by up to the
    // filling row's right margin, right beside each row's last control.
    QSize minimumSize() const override {
        int width = 0;
        for (int i = 0; i < count(); ++i) {
            QLayoutItem* item = itemAt(i);
            const auto margin = m_rightMargins.find(item->layout());
            const int right = margin == m_rightMargins.end() ? 0 : std::min(margin->second, m_right);
            width = std::max(width, item->minimumSize().width() - right);
        }
        const QSize least = QVBoxLayout::minimumSize();
        return {std::max(width, 1), least.height() - contentsMargins().bottom()};
    }

    void setGeometry(const QRect& rect) override {
        const QSize designed = designedSize();
        const QSize laidOut(
            std::max(rect.width(), std::min(designed.width(), rect.width() + m_right)),
            std::max(rect.height(), std::min(designed.height(), rect.height() + contentsMargins().bottom())));
        QVBoxLayout::setGeometry(QRect(rect.topLeft(), laidOut));
    }

private:
    // The column with the filling widget at its designed size: every other
    // row is of fixed height, so this is its minimum with the widget's
    // minimum height swapped for the designed one.
    QSize designedSize() const {
        const QSize least = QVBoxLayout::minimumSize();
        if (m_filler == nullptr) return least;
        return {std::max(least.width(), m_left + m_designed.width() + m_right),
                least.height() - m_filler->minimumHeight() + m_designed.height()};
    }

    std::map<const QLayout*, int> m_rightMargins;
    QWidget* m_filler = nullptr;
    QSize m_designed;
    int m_left = 0;
    int m_right = 0;
};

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
    if (auto* designedColumn = dynamic_cast<DesignedColumn*>(column))
        designedColumn->setRightMargin(row, right);
}

void addFillingRow(QVBoxLayout* column, int left, QWidget* widget, QSize designed, int right) {
    if (auto* designedColumn = dynamic_cast<DesignedColumn*>(column)) {
        designedColumn->setFiller(widget, designed, left, right);
    }
    QHBoxLayout* row = rowFrom(left);
    row->addWidget(widget, 1);
    row->addSpacing(right);
    column->addLayout(row, 1);
    if (auto* designedColumn = dynamic_cast<DesignedColumn*>(column))
        designedColumn->setRightMargin(row, right);
}

QVBoxLayout* windowColumn(QWidget* window, int top, int bottom) {
    auto* column = new DesignedColumn(window);
    column->setSpacing(0);
    column->setContentsMargins(0, top, 0, bottom);
    return column;
}

int scaledPixels(int pixels) {
    const double points = QApplication::font().pointSizeF();
    if (points <= 0) return pixels;  // a pixel-sized application font: keep the design
    return static_cast<int>(std::lround(pixels * points / kDefaultPointSize));
}

}  // namespace lumvar::gui::layout
