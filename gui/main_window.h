// MainWindow: the keyword box, the search button, the status text, the result
// list and the help lines.
//
// The window only shows and reports: what a press, a click or a double-click
// does is wired up by the search actions. Esc closes the window from any
// control but the filter line; closing it destroys it.
//
// Ctrl+F opens the filter line over the bottom of the result list (no
// control moves): what it holds filters the listed rows by name, type and
// resource at once, for the searches that follow too; Esc in it clears and
// hides it. While it filters a listed page whose count is shown, the status
// line says how many of how many rows show.
//
// The keyword box offers the earlier keywords given to setKeywordHistory,
// most recent first (Down opens the whole list); its context menu offers to
// forget them once a history is kept.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QPointer>
#include <QPushButton>
#include <QKeySequence>
#include <QComboBox>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "gui/result_list.h"

namespace lumvar::gui {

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
    QLineEdit* filterLine() const { return m_filterLine; }

    // Opens the filter line and gives it the focus; clears and hides it.
    void openFilter();
    void closeFilter();

    // The count status of the listed page (GBK): shown now, or while the
    // filter hides rows the count of shown rows instead, and again once the
    // filter is cleared. forgetCountStatus: the status line says something
    // else from now on (a search is under way).
    void showCountStatus(std::string text);
    void forgetCountStatus();

    // The keywords the box offers (UTF-8, most recent first); `kept` adds
    // the context menu's item that forgets them.
    void setKeywordHistory(const std::vector<std::string>& keywords, bool kept = true);

Q_SIGNALS:
    // The left mouse button went down in the keyword box, before the box
    // itself handles the press.
    void keywordBoxPressed();
    // The search button was clicked, or Enter was pressed in the keyword box.
    void searchRequested();
    void resultDoubleClicked();
    // The keyword box's context menu asked to forget the earlier keywords.
    void clearHistoryRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeFilterLine();
    void filterChanged(const QString& text);
    void refreshCountStatus();
    void showKeywordMenu(const QPoint& position);

    QLineEdit* m_keywordBox;
    QLineEdit* m_filterLine;
    QStringListModel* m_keywordModel;
    bool m_historyKept = false;
    std::string m_countStatus;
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

}  // namespace lumvar::gui
