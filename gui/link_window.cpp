#include "gui/link_window.h"

#include <QDir>
#include <QFileDialog>

#include "gui/main_window.h"
#include "gui/program.h"
#include "gui/qt_text.h"
#include "gui/ui_text.h"
#include "gui/window_geometry.h"
#include "gui/window_layout.h"
#include "gui/window_ops.h"
#include "core/handoff/link_handoff.h"
#include "core/handoff/real_address.h"
#include "core/text/gbk_literals.h"

namespace lumvar {

// The layout reproduces the designed client area of 880 x 587 exactly at the
// default font; a window manager's frame takes its room from the empty
// margins, and a larger font or longer texts make the window as much larger
// as its texts need. The window keeps a fixed size.
LinkWindow::LinkWindow(Program* program, QWidget* parent)
    : QWidget(parent, toolWindowFlags()), m_program(program) {
    setWindowTitle(QStringLiteral("Lumvar V1.0"));
    setAttribute(Qt::WA_DeleteOnClose);

    // The hint gives up the room of the save button, so the copy-all button
    // stays where it was designed.
    auto* hint = new QLabel(translatedQt(gbk::kLinkHintCaption));
    hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout::holdSize(hint, {kHintWidth, 24});

    m_saveButton = new QPushButton(translatedQt(gbk::kSaveCaption));
    m_saveButton->setAccessibleName(m_saveButton->text());
    layout::holdSize(m_saveButton, {kSaveButtonWidth, 24});

    m_copyAllButton = new QPushButton(translatedQt(gbk::kCopyAllCaption));
    m_copyAllButton->setAccessibleName(m_copyAllButton->text());
    layout::holdSize(m_copyAllButton, {112, 24});

    m_linkStatusLabel = new QLabel;
    m_linkStatusLabel->setFont(statusFont());
    m_linkStatusLabel->setAlignment(Qt::AlignCenter);
    layout::holdSize(m_linkStatusLabel, {549, 24});

    m_linkList = new ListControl(
        {{translated(gbk::kNumberHeading), 50}, {translated(gbk::kNameHeading), 300}, {translated(gbk::kLinkHeading), 500}});
    m_linkList->setAccessibleName(translatedQt(gbk::kLinkListName));
    m_linkList->allowMultiSelection();
    m_linkList->setCellToolTip([](int, int column, std::string_view text) {
        if (column != 2) return std::string();
        RealAddress real = realAddressOf(text);
        return real.kind == RealAddress::Kind::Decoded ? std::move(real.address) : std::string();
    });
    // Room for the headings and a few rows, and for the first columns.
    m_linkList->setMinimumSize(400, 200);

    QVBoxLayout* column = layout::windowColumn(this, 16, 587 - 544);
    // The list's right margin, kept also when a larger font widens the row.
    layout::addRowAt(column, 16, {hint, m_saveButton, m_copyAllButton}, 8, 880 - 864);
    column->addSpacing(8);
    layout::addRowAt(column, 152, {m_linkStatusLabel});
    column->addSpacing(8);
    layout::addFillingRow(column, 8, m_linkList, {856, 464}, 880 - 864);
    resize(kOuterWidth, kOuterHeight);

    closeOnEscape(*this);
    connect(m_linkList, &ListControl::rowDoubleClicked, this, &LinkWindow::openSelectedLink);
    connect(m_linkList, &ListControl::rightButtonPressed, this, &LinkWindow::copySelectedLink);
    connect(m_copyAllButton, &QPushButton::clicked, this, &LinkWindow::copyAllLinks);
    connect(m_saveButton, &QPushButton::clicked, this, &LinkWindow::saveLinks);
    m_chooseSaveFile = [](QWidget* parent) {
        return QFileDialog::getSaveFileName(parent, translatedQt(gbk::kSaveDialogTitle),
                                            QDir::home().filePath(QStringLiteral("links.txt")),
                                            QStringLiteral("Download lists (*.txt);;All files (*)"));
    };
    // The keyboard's way to the two row actions: Enter hands the selected
    // link on, as a double-click does; Ctrl+C copies it, as a right press does.
    onKeys(*m_linkList, enterKeys(), [list = m_linkList] { Q_EMIT list->rowDoubleClicked(); });
    onKeys(*m_linkList, {QKeySequence::Copy},
           [list = m_linkList] { Q_EMIT list->rightButtonPressed(); });
}

LinkWindowControls LinkWindow::controls() { return {this, m_linkStatusLabel, m_linkList}; }

void LinkWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_placed) return;
    m_placed = true;
    placeCentred(*this, kOuterWidth, kOuterHeight);
    setFixedSize(size());
}

std::vector<LinkRow> LinkWindow::listedRows() const {
    std::vector<LinkRow> rows;
    const int count = m_linkList->rowCount();
    rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        // The loader leaves a separator row's cells empty, number included.
        const std::string_view number = m_linkList->cellView(r, 0);
        if (number.empty()) {
            rows.push_back({0, {}, {}, true});
        } else {
            rows.push_back({r + 1, m_linkList->cellView(r, 1), m_linkList->cellView(r, 2), false});
        }
    }
    return rows;
}

void LinkWindow::openSelectedLink() {
    if (m_linkList->rowCount() == 0) return;
    std::string link = m_linkList->cellText(m_linkList->activeRow(), 2);
    // A separator row or no selection gives the empty text: nothing to hand on.
    if (link.empty()) return;
    if (!isHandOffSafe(link)) {
        ops::showMessage(translated(gbk::kRefusedLinkText), translated(gbk::kFriendlyTitle));
        return;
    }
    if (m_program == nullptr) return;
    // A program or the RPC call may take seconds: never on the GUI thread.
    m_program->startWorker([link = std::move(link), settings = m_program->handoff,
                            controls = controls()](const std::stop_token&) {
        handOffLink(link, settings, controls);
    });
}

void LinkWindow::copySelectedLink() {
    if (m_linkList->rowCount() == 0) return;
    const std::vector<int> rows = m_linkList->selectedRows();
    if (rows.size() <= 1) {
        ops::setClipboardText(m_linkList->cellText(m_linkList->selectedRow(), 2));
        ops::showMessage(translated(gbk::kCopiedOneText), translated(gbk::kFriendlyTitle));
        return;
    }
    std::vector<std::string_view> links;
    links.reserve(rows.size());
    for (const int r : rows) links.push_back(m_linkList->cellView(r, 2));
    ops::setClipboardText(selectedLinksText(links));
    ops::showMessage(translated(gbk::kCopiedSelectedText), translated(gbk::kFriendlyTitle));
}

void LinkWindow::copyAllLinks() {
    ops::setClipboardText(copyAllText(listedRows()));
    ops::showMessage(translated(gbk::kCopiedAllText), translated(gbk::kFriendlyTitle));
}

std::vector<std::string> LinkWindow::linksToSave() const {
    std::vector<int> rows = m_linkList->selectedRows();
    if (rows.empty()) {
        rows.resize(static_cast<std::size_t>(m_linkList->rowCount()));
        for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = static_cast<int>(r);
    }
    std::vector<std::string> links;
    for (const int r : rows) {
        std::string link = m_linkList->cellText(r, 2);
        if (!link.empty()) links.push_back(std::move(link));
    }
    return links;
}

void LinkWindow::saveLinks() {
    if (m_program == nullptr) return;
    std::vector<std::string> links = linksToSave();
    if (links.empty()) return;
    const QString path = m_chooseSaveFile ? m_chooseSaveFile(this) : QString();
    if (path.isEmpty()) return;
    m_program->startWorker([links = std::move(links), path](const std::stop_token&) {
        saveDownloadList(links, path);
    });
}

LinkWindow* startLinkWindow(Program& program, const QPointer<QLabel>& mainStatusLabel) {
    auto* window = new LinkWindow(&program);
    program.startWorker([&program, controls = window->controls(), mainStatusLabel](const std::stop_token& stop) {
        loadLinkPage(program, stop, controls, mainStatusLabel);
    });
    return window;
}

void openLinkWindow(Program& program, const QPointer<QLabel>& mainStatusLabel) {
    ops::openWindow(startLinkWindow(program, mainStatusLabel), true);
}

}  // namespace lumvar
