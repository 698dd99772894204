// LinkWindow: the download links of one search result.
//
// Once created it starts loadLinkPage, which fetches `detailUrl`, lists every
// link (number, title, link) with an empty row after each download block,
// collects "title  link" lines in the hidden allLinksBox and shows the count.
// The user hands the selected link to the system (double-click), copies it
// (right press) or copies every line (copyAllButton). Closing the window while
// the worker runs is safe: the worker's later changes are dropped.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <string>

#include "app/list_control.h"
#include "app/multi_line_box.h"

namespace lumvar {

// Stands where a browser control would: hidden, it takes an address and
// hands it to the system's URL handler.
class LinkBrowser final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setAddress(std::string_view address);
    [[nodiscard]] const std::string& address() const { return m_address; }

private:
    std::string m_address;
};

struct LinkWindowControls {
    QPointer<QWidget> window;
    QPointer<QLabel> linkStatusLabel;
    QPointer<MultiLineBox> allLinksBox;
    QPointer<ListControl> linkList;
};

class LinkWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOuterWidth = 880;
    static constexpr int kOuterHeight = 587;

    // `mainStatusLabel` is the main window's status text, which the worker's
    // progress indicator writes while a search is still running.
    explicit LinkWindow(QPointer<QLabel> mainStatusLabel, QWidget* parent = nullptr);

    [[nodiscard]] LinkWindowControls controls();

    QPushButton* copyAllButton() const { return m_copyAllButton; }
    QLabel* linkStatusLabel() const { return m_linkStatusLabel; }
    MultiLineBox* allLinksBox() const { return m_allLinksBox; }
    LinkBrowser* linkBrowser() const { return m_linkBrowser; }
    ListControl* linkList() const { return m_linkList; }

    void openSelectedLink();
    void copySelectedLink();
    void copyAllLinks();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* m_copyAllButton;
    QLabel* m_linkStatusLabel;
    MultiLineBox* m_allLinksBox;
    LinkBrowser* m_linkBrowser;
    ListControl* m_linkList;
    bool m_placed = false;
};

// The worker of one opening of LinkWindow.
void loadLinkPage(const LinkWindowControls& controls, const QPointer<QLabel>& mainStatusLabel);

// Creates a LinkWindow, starts its worker and runs it modally until closed.
void openLinkWindow(const QPointer<QLabel>& mainStatusLabel);

}  // namespace lumvar
