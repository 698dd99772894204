// LinkWindow: the download links of one search result.
//
// openLinkWindow creates it and starts loadLinkPage, which fetches
// `detailUrl`, lists every link (number, title, link) with an empty row after
// each download block and shows the count, or in red that the page could not
// be had. The user hands the selected link to the system (double-click),
// copies it (right press) or copies every line (copyAllButton; the text is
// built from the list, see copyAllText). Closing the window while the worker
// runs is safe: the worker's later changes are dropped.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <stop_token>
#include <string>
#include <vector>

#include "app/list_control.h"
#include "links/link_flow.h"

namespace lumvar {

class Program;

struct LinkWindowControls {
    QPointer<QWidget> window;
    QPointer<QLabel> linkStatusLabel;
    QPointer<ListControl> linkList;
};

class LinkWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOuterWidth = 880;
    static constexpr int kOuterHeight = 587;

    explicit LinkWindow(QWidget* parent = nullptr);

    [[nodiscard]] LinkWindowControls controls();

    QPushButton* copyAllButton() const { return m_copyAllButton; }
    QLabel* linkStatusLabel() const { return m_linkStatusLabel; }
    ListControl* linkList() const { return m_linkList; }

    // The rows on the list now, as the loader numbered them; the texts are
    // views into the list's cells, valid until the list changes.
    [[nodiscard]] std::vector<LinkRow> listedRows() const;

    void openSelectedLink();
    void copySelectedLink();
    void copyAllLinks();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* m_copyAllButton;
    QLabel* m_linkStatusLabel;
    ListControl* m_linkList;
    bool m_placed = false;
};

// The worker of one opening of LinkWindow. `mainStatusLabel` is the main
// window's status text, which its progress indicator writes while a search is
// still running.
void loadLinkPage(Program& program, const std::stop_token& stop, const LinkWindowControls& controls,
                  const QPointer<QLabel>& mainStatusLabel);

// Creates a LinkWindow and starts its worker; the caller shows it. GUI thread.
LinkWindow* startLinkWindow(Program& program, const QPointer<QLabel>& mainStatusLabel);

// startLinkWindow, then runs the window modally until it is closed.
void openLinkWindow(Program& program, const QPointer<QLabel>& mainStatusLabel);

}  // namespace lumvar
