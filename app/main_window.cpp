/*
 * Builds the main window at fixed pixel positions and turns button clicks, Enter and double clicks
 * into the window's own signals, to which the search and link actions can be connected. The
 * controls are children of the window and are deleted with it. The window is centred on its first
 * show. The free functions supply the fonts, the window flags and the Escape shortcut.
 */
#include "app/main_window.h"

#include <QMouseEvent>
#include <QShortcut>

#include "app/qt_text.h"
#include "app/window_geometry.h"
#include "text/gbk_literals.h"

namespace lumvar {

QFont statusFont() {
    QFont font(qtFromGbk(gbk::kStatusFontFace));
    font.setPixelSize(14);
    font.setWeight(QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont plainLabelFont() {
    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    return font;
}

// CustomizeWindowHint drops the default title bar buttons, so only those named here are asked for;
// the maximize button is left out.
Qt::WindowFlags toolWindowFlags() {
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}

// The shortcut belongs to the window and is deleted with it. WindowShortcut lets Escape work
// whichever control in the window has the focus.
void closeOnEscape(QWidget& window) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, &window, &QWidget::close);
}

namespace {

QLabel* makeLabel(QWidget* parent, std::string_view text, const QRect& geometry, const QFont& font,
                  Qt::Alignment alignment) {
    auto* label = new QLabel(qtFromGbk(text), parent);
    label->setGeometry(geometry);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setWordWrap(false);
    return label;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent, toolWindowFlags()) {
    setWindowTitle(QStringLiteral("Lumvar V1.0"));
    // Closing deletes the object, so it must be created with new; runWindowProgram takes its
    // destroyed signal as the end of the program.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kOuterWidth, kOuterHeight);

    m_keywordBox = new QLineEdit(this);
    m_keywordBox->setGeometry(83, 17, 560, 28);
    m_keywordBox->setAlignment(Qt::AlignCenter);
    // QLineEdit stops at 32767 characters by default; this raises the limit to 33,553,408.
    m_keywordBox->setMaxLength(32767 * 1024);  // as good as no limit
    m_keywordBox->installEventFilter(this);

    m_searchButton = new QPushButton(qtFromGbk(gbk::kSearchButtonCaption), this);
    m_searchButton->setGeometry(649, 16, 95, 30);

    m_statusLabel = makeLabel(this, {}, QRect(179, 59, 549, 24), statusFont(), Qt::AlignCenter);

    // The columns add up to 50 + 3 × 200 + 212 = 862 pixels, which fits the list's width of 867.
    m_resultList = new ListControl({{gbk::kNumberHeading, 50},
                                    {gbk::kNameHeading, 200},
                                    {gbk::kTypeHeading, 200},
                                    {gbk::kResourceHeading, 200},
                                    {gbk::kUpdateTimeHeading, 212}},
                                   this);
    m_resultList->setGeometry(21, 91, 867, 397);

    const Qt::Alignment leftCentred = Qt::AlignLeft | Qt::AlignVCenter;
    makeLabel(this, gbk::kHelpTitleCaption, QRect(17, 495, 56, 24), plainLabelFont(), leftCentred);
    makeLabel(this, gbk::kHelpLineCaption, QRect(17, 520, 607, 24), plainLabelFont(), leftCentred);
    makeLabel(this, gbk::kVersionCaption, QRect(17, 583, 431, 24), plainLabelFont(), leftCentred);

    setTabOrder(m_keywordBox, m_searchButton);
    setTabOrder(m_searchButton, m_resultList);

    closeOnEscape(*this);
    connect(m_searchButton, &QPushButton::clicked, this, &MainWindow::searchRequested);
    connect(m_keywordBox, &QLineEdit::returnPressed, this, &MainWindow::searchRequested);
    connect(m_resultList, &ListControl::rowDoubleClicked, this, &MainWindow::resultDoubleClicked);
}

MainWindowControls MainWindow::controls() {
    return {this, m_keywordBox, m_statusLabel, m_resultList};
}

// Reports a left press on the keyword box and still passes the event on, so the box sets its
// cursor and focus as usual.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_keywordBox && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Q_EMIT keywordBoxPressed();
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show places the window; later ones keep the position the user gave it.
    if (!m_placed) {
        m_placed = true;
        placeCentred(*this, kOuterWidth, kOuterHeight);
    }
}

}  // namespace lumvar
