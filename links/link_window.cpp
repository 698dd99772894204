/*
 * Builds the window that lists download links and passes the chosen one to the system or the
 * clipboard. The constructor lays out the controls, connects the mouse and button signals, and
 * starts loadLinkPage, which fills the list from a worker while the window is already in use. A
 * double-clicked link has to pass isHandOffSafe before LinkBrowser opens it.
 */
#include "links/link_window.h"

#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/window_geometry.h"
#include "app/window_ops.h"
#include "links/link_handoff.h"
#include "text/gbk_literals.h"

namespace lumvar {

// Setting the address also opens it at once. The scheme is not checked here, so the caller must
// have done that.
void LinkBrowser::setAddress(std::string_view address) {
    m_address = std::string(address);
    ops::openAddress(address);
}

LinkWindow::LinkWindow(QPointer<QLabel> mainStatusLabel, QWidget* parent)
    : QWidget(parent, toolWindowFlags()) {
    setWindowTitle(QStringLiteral("Lumvar V1.0"));
    // The window deletes itself when closed. That empties the QPointers the worker holds to its
    // controls.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kOuterWidth, kOuterHeight);

    auto* hint = new QLabel(qtFromGbk(gbk::kLinkHintCaption), this);
    hint->setGeometry(16, 16, 712, 24);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_copyAllButton = new QPushButton(qtFromGbk(gbk::kCopyAllCaption), this);
    m_copyAllButton->setGeometry(736, 16, 112, 24);

    m_linkStatusLabel = new QLabel(this);
    m_linkStatusLabel->setGeometry(152, 48, 549, 24);
    m_linkStatusLabel->setFont(statusFont());
    m_linkStatusLabel->setAlignment(Qt::AlignCenter);

    m_allLinksBox = new MultiLineBox(this);
    m_allLinksBox->setGeometry(776, 48, 64, 24);
    m_allLinksBox->hide();

    m_linkBrowser = new LinkBrowser(this);
    m_linkBrowser->setGeometry(16, 56, 73, 16);
    m_linkBrowser->hide();

    // The column order is a contract: the loader writes the link into column 2, and
    // openSelectedLink and copySelectedLink read it from there.
    m_linkList = new ListControl(
        {{gbk::kNumberHeading, 50}, {gbk::kNameHeading, 300}, {gbk::kLinkHeading, 500}}, this);
    m_linkList->setGeometry(8, 80, 856, 464);

    closeOnEscape(*this);
    connect(m_linkList, &ListControl::rowDoubleClicked, this, &LinkWindow::openSelectedLink);
    connect(m_linkList, &ListControl::rightButtonPressed, this, &LinkWindow::copySelectedLink);
    connect(m_copyAllButton, &QPushButton::clicked, this, &LinkWindow::copyAllLinks);

    // Started last, when every control exists. controls() is evaluated here on the GUI thread, and
    // the worker receives the finished set of QPointers.
    ops::startWorker([controls = controls(), mainStatusLabel] {
        loadLinkPage(controls, mainStatusLabel);
    });
}

LinkWindowControls LinkWindow::controls() {
    return {this, m_linkStatusLabel, m_allLinksBox, m_linkList};
}

void LinkWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window can be shown more than once; only the first show places it and fixes its size, so a
    // later one does not move it back.
    if (m_placed) return;
    m_placed = true;
    placeCentred(*this, kOuterWidth, kOuterHeight);
    setFixedSize(size());
}

void LinkWindow::openSelectedLink() {
    if (m_linkList->rowCount() == 0) return;
    const std::string link = m_linkList->cellText(m_linkList->selectedRow(), 2);
    // A separator row or no selection gives the empty text: nothing to hand on.
    if (link.empty()) return;
    if (!isHandOffSafe(link)) {
        ops::showMessage(gbk::kRefusedLinkText, gbk::kFriendlyTitle);
        return;
    }
    m_linkBrowser->setAddress(link);
}

void LinkWindow::copySelectedLink() {
    if (m_linkList->rowCount() == 0) return;
    ops::setClipboardText(m_linkList->cellText(m_linkList->selectedRow(), 2));
    ops::showMessage(gbk::kCopiedOneText, gbk::kFriendlyTitle);
}

void LinkWindow::copyAllLinks() {
    ops::setClipboardText(m_allLinksBox->gbkText());
    ops::showMessage(gbk::kCopiedAllText, gbk::kFriendlyTitle);
}

void openLinkWindow(const QPointer<QLabel>& mainStatusLabel) {
    // The modal call returns only after closing, when the window has deleted itself; no pointer to
    // it is kept.
    ops::openWindow(new LinkWindow(mainStatusLabel), true);
}

}  // namespace lumvar
