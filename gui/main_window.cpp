#include "gui/main_window.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>

#include "gui/final_status.h"
#include "gui/qt_text.h"
#include "gui/status_texts.h"
#include "gui/ui_text.h"
#include "gui/window_geometry.h"
#include "gui/window_layout.h"
#include "core/text/gbk_literals.h"

namespace lumvar::gui {

QFont statusFont() {
    QFont font(qtFromGbk(text::gbk::kStatusFontFace));
    font.setPixelSize(layout::scaledPixels(14));
    font.setWeight(QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont plainLabelFont() {
    QFont font;
    font.setPixelSize(layout::scaledPixels(14));
    font.setWeight(QFont::Normal);
    return font;
}

Qt::WindowFlags toolWindowFlags() {
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}

void closeOnEscape(QWidget& window) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, &window, &QWidget::close);
}

void onKeys(QWidget& widget, const QList<QKeySequence>& keys, const std::function<void()>& action) {
    auto* shortcut = new QShortcut(&widget);
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WidgetShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &widget, action);
}

const QList<QKeySequence>& enterKeys() {
    static const QList<QKeySequence> keys = {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    return keys;
}

namespace {

QLabel* makeLabel(std::string_view text, const QFont& font, Qt::Alignment alignment) {
    auto* label = new QLabel(translatedQt(text));
    label->setFont(font);
    label->setAlignment(alignment);
    label->setWordWrap(false);
    return label;
}

// The filter line: Esc in it is its own (it clears and hides the line)
// rather than the window's, which would close the window.
class FilterLine final : public QLineEdit {
public:
    explicit FilterLine(std::function<void()> dismiss, QWidget* parent)
        : QLineEdit(parent), m_dismiss(std::move(dismiss)) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return QLineEdit::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            m_dismiss();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    std::function<void()> m_dismiss;
};

}  // namespace

// The layout reproduces the designed client area of 920 x 658 exactly: the
// fixed gaps below add up with the controls' designed sizes. Every control
// keeps its designed place and size while it fits in the client area (under
// a window manager's frame too, whose room the empty margins give); the
// result list takes whatever the window has beyond the design, the help lines
// moving down with its bottom, and gives up only what would not fit.
MainWindow::MainWindow(QWidget* parent) : QWidget(parent, toolWindowFlags()) {
    setWindowTitle(QStringLiteral("Lumvar V1.0"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_keywordBox = new QLineEdit;
    m_keywordBox->setAlignment(Qt::AlignCenter);
    m_keywordBox->setMaxLength(32767 * 1024);  // as good as no limit
    m_keywordBox->setAccessibleName(translatedQt(text::gbk::kKeywordBoxName));
    m_keywordBox->installEventFilter(this);
    layout::holdSize(m_keywordBox, {560, 28});

    m_searchButton = new QPushButton(translatedQt(text::gbk::kSearchButtonCaption));
    m_searchButton->setAccessibleName(m_searchButton->text());
    layout::holdSize(m_searchButton, {95, 30});

    // In the room the design leaves right of the search button.
    m_siteBox = new QComboBox;
    m_siteBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_siteBox->setMinimumContentsLength(4);
    layout::holdSize(m_siteBox, {96, 28});
    // The list may be wider than the box: site names are read there.
    m_siteBox->view()->setMinimumWidth(260);

    m_statusLabel = makeLabel({}, statusFont(), Qt::AlignCenter);
    layout::holdSize(m_statusLabel, {549, 24});

    m_resultList = new ResultList;
    m_resultList->setAccessibleName(translatedQt(text::gbk::kResultListName));
    // Room for the headings and a few rows, and for the first columns.
    m_resultList->setMinimumSize(320, 160);

    const Qt::Alignment leftCentred = Qt::AlignLeft | Qt::AlignVCenter;
    QLabel* helpTitle = makeLabel(text::gbk::kHelpTitleCaption, plainLabelFont(), leftCentred);
    QLabel* helpLine = makeLabel(text::gbk::kHelpLineCaption, plainLabelFont(), leftCentred);
    QLabel* version = makeLabel(text::gbk::kVersionCaption, plainLabelFont(), leftCentred);
    layout::holdSize(helpTitle, {56, 24});
    layout::holdSize(helpLine, {607, 24});
    layout::holdSize(version, {431, 24});

    QVBoxLayout* column = layout::windowColumn(this, 16, 51);
    layout::addRowAt(column, 83, {m_keywordBox, m_searchButton, m_siteBox}, 6);
    column->addSpacing(13);
    layout::addRowAt(column, 179, {m_statusLabel});
    column->addSpacing(8);
    layout::addFillingRow(column, 21, m_resultList, {867, 397}, 920 - 888);
    const std::pair<QLabel*, int> helpLines[] = {{helpTitle, 7}, {helpLine, 1}, {version, 39}};
    for (const auto& [label, gapAbove] : helpLines) {
        column->addSpacing(gapAbove);
        layout::addRowAt(column, 17, {label}, 0, 17);  // as much air on the right when a text widens
    }
    resize(kOuterWidth, kOuterHeight);

    setTabOrder(m_keywordBox, m_searchButton);
    setTabOrder(m_searchButton, m_resultList);

    // Over the list's bottom rows, outside the layout: no control moves.
    m_filterLine = new FilterLine([this] { closeFilter(); }, this);
    m_filterLine->setAccessibleName(translatedQt(text::gbk::kFilterLineName));
    m_filterLine->setPlaceholderText(translatedQt(text::gbk::kFilterLineName));
    m_filterLine->setClearButtonEnabled(true);
    m_filterLine->hide();
    m_resultList->installEventFilter(this);
    connect(m_filterLine, &QLineEdit::textChanged, this, &MainWindow::filterChanged);
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, &MainWindow::openFilter);

    m_keywordModel = new QStringListModel(this);
    auto* completer = new QCompleter(m_keywordModel, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setModelSorting(QCompleter::UnsortedModel);  // most recent first
    m_keywordBox->setCompleter(completer);
    m_keywordBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_keywordBox, &QWidget::customContextMenuRequested, this, &MainWindow::showKeywordMenu);

    closeOnEscape(*this);
    connect(m_searchButton, &QPushButton::clicked, this, &MainWindow::searchRequested);
    connect(m_keywordBox, &QLineEdit::returnPressed, this, &MainWindow::searchRequested);
    connect(m_resultList, &ResultList::rowDoubleClicked, this, &MainWindow::resultDoubleClicked);
    // Enter on the list opens the selected result, as a double-click does.
    onKeys(*m_resultList, enterKeys(), [list = m_resultList] { Q_EMIT list->rowDoubleClicked(); });
}

MainWindowControls MainWindow::controls() { return {this, m_keywordBox, m_statusLabel, m_resultList}; }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_keywordBox && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Q_EMIT keywordBoxPressed();
    }
    // Down in the keyword box offers every earlier keyword.
    if (watched == m_keywordBox && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && m_keywordModel->rowCount() > 0 &&
        !m_keywordBox->completer()->popup()->isVisible()) {
        m_keywordBox->completer()->setCompletionPrefix({});
        m_keywordBox->completer()->complete();
        return true;
    }
    if (watched == m_resultList && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        placeFilterLine();
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::placeFilterLine() {
    const QRect list = m_resultList->geometry();
    const int height = m_filterLine->sizeHint().height();
    m_filterLine->setGeometry(list.left() + 1, list.bottom() - height, list.width() - 2, height);
}

void MainWindow::openFilter() {
    placeFilterLine();
    m_filterLine->show();
    m_filterLine->raise();
    m_filterLine->setFocus(Qt::ShortcutFocusReason);
    m_filterLine->selectAll();
}

void MainWindow::closeFilter() {
    m_filterLine->clear();
    m_filterLine->hide();
    m_resultList->setFocus(Qt::OtherFocusReason);
}

void MainWindow::filterChanged(const QString& text) {
    m_resultList->results().setFilter(gbkFromQt(text.trimmed()));
    refreshCountStatus();
}

void MainWindow::showCountStatus(std::string text) {
    m_countStatus = std::move(text);
    refreshCountStatus();
}

void MainWindow::forgetCountStatus() { m_countStatus.clear(); }

void MainWindow::refreshCountStatus() {
    // Only a count the status line shows is replaced: an indicator or a
    // failure keeps the line.
    if (m_countStatus.empty()) return;
    const ResultTableModel& results = m_resultList->results();
    if (results.filtered()) {
        showFinalStatus(m_statusLabel, filteredCountStatusText(results.rowCount(), results.listedCount()));
    } else {
        showFinalStatus(m_statusLabel, m_countStatus);
    }
}

void MainWindow::setKeywordHistory(const std::vector<std::string>& keywords, bool kept) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(keywords.size()));
    for (const std::string& keyword : keywords) list.push_back(QString::fromStdString(keyword));
    m_keywordModel->setStringList(list);
    m_historyKept = kept;
}

void MainWindow::showKeywordMenu(const QPoint& position) {
    QMenu* menu = m_keywordBox->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_historyKept) {
        menu->addSeparator();
        QAction* clear = menu->addAction(translatedQt(text::gbk::kClearHistoryCaption));
        clear->setEnabled(m_keywordModel->rowCount() > 0);
        connect(clear, &QAction::triggered, this, &MainWindow::clearHistoryRequested);
    }
    menu->popup(m_keywordBox->mapToGlobal(position));
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        placeCentred(*this, kOuterWidth, kOuterHeight);
    }
}

}  // namespace lumvar::gui
