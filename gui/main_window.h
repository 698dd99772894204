// MainWindow: the keyword box, the search button, the status text, the result
// list and the help lines.
//
// The window only shows and reports: what a press, a click or a double-click
// does is wired up by the search actions. Esc closes the window from any
// control; closing it destroys it.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QKeySequence>
#include <QComboBox>
#include <QWidget>

#include <functional>

#include "gui/result_list.h"

namespace lumvar {

// The controls workers may change, as guarded pointers (see window_ops.h).
struct MainWindowControls {
    QPointer<QWidget> window;
    QPointer<QLineEdit> keywordBox;
    QPointer<QLabel> statusLabel;
    QPointer<ResultList> resultList;
};

class MainWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOuterWidth = 920;
    static constexpr int kOuterHeight = 658;

    explicit MainWindow(QWidget* parent = nullptr);

    [[nodiscard]] MainWindowControls controls();

    QLineEdit* keywordBox() const { return m_keywordBox; }
    QPushButton* searchButton() const { return m_searchButton; }
    // The site drop-down, right of the search button (site_choice.h).
    QComboBox* siteBox() const { return m_siteBox; }
    QLabel* statusLabel() const { return m_statusLabel; }
    ResultList* resultList() const { return m_resultList; }

Q_SIGNALS:
    // The left mouse button went down in the keyword box, before the box
    // itself handles the press.
    void keywordBoxPressed();
    // The search button was clicked, or Enter was pressed in the keyword box.
    void searchRequested();
    void resultDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_keywordBox;
    QPushButton* m_searchButton;
    QComboBox* m_siteBox;
    QLabel* m_statusLabel;
    ResultList* m_resultList;
    bool m_placed = false;
};

// Fonts of the two windows' labels: the status font (bold, 14 px, the named
// face where installed, else the system's CJK fallback) and the plain one.
// 14 px at the default application font, in proportion to a larger one.
[[nodiscard]] QFont statusFont();
[[nodiscard]] QFont plainLabelFont();

// Window flags shared by both windows: title bar, system menu, minimise and
// close buttons, no maximise button.
[[nodiscard]] Qt::WindowFlags toolWindowFlags();

// Esc closes `window`, whichever of its controls has the focus.
void closeOnEscape(QWidget& window);

// Runs `action` when one of `keys` is pressed while `widget` has the focus.
void onKeys(QWidget& widget, const QList<QKeySequence>& keys, const std::function<void()>& action);

// Return and the keypad's Enter.
[[nodiscard]] const QList<QKeySequence>& enterKeys();

}  // namespace lumvar
