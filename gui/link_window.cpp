#include "gui/link_window.h"

#include <QDir>
#include <QFileDialog>
#include <QShortcut>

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

namespace lumvar::gui {
namespace {

struct SaveFormat {
    const char* filter;
    handoff::ExportFormat format;
};
// The downloader's list first: what the button saved before it had formats.
constexpr SaveFormat kSaveFormats[] = {
    {"Download list (*.txt)", handoff::ExportFormat::List},
    {"aria2 input file (*.aria2 *.txt)", handoff::ExportFormat::Aria2},
    {"JSON (*.json)", handoff::ExportFormat::Json},
    {"Metalink 4 (*.meta4 *.metalink)", handoff::ExportFormat::Metalink},
};

}  // namespace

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
    auto* hint = new QLabel(translatedQt(text::gbk::kLinkHintCaption));
    hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout::holdSize(hint, {kHintWidth, 24});

    m_saveButton = new QPushButton(translatedQt(text::gbk::kSaveCaption));
    m_saveButton->setAccessibleName(m_saveButton->text());
    layout::holdSize(m_saveButton, {kSaveButtonWidth, 24});

    m_copyAllButton = new QPushButton(translatedQt(text::gbk::kCopyAllCaption));
    m_copyAllButton->setAccessibleName(m_copyAllButton->text());
    layout::holdSize(m_copyAllButton, {112, 24});

    m_linkStatusLabel = new QLabel;
    m_linkStatusLabel->setFont(statusFont());
    m_linkStatusLabel->setAlignment(Qt::AlignCenter);
    layout::holdSize(m_linkStatusLabel, {549, 24});

    m_linkList = new LinkList;
    m_linkList->setAccessibleName(translatedQt(text::gbk::kLinkListName));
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
    connect(m_linkList, &LinkList::rowDoubleClicked, this, &LinkWindow::openSelectedLink);
    connect(m_linkList, &LinkList::rightButtonPressed, this, &LinkWindow::copySelectedLink);
    connect(m_copyAllButton, &QPushButton::clicked, this, &LinkWindow::copyAllLinks);
    connect(m_saveButton, &QPushButton::clicked, this, &LinkWindow::saveLinks);
    m_chooseSaveFile = [](QWidget* parent) {
        // One filter per format, in kSaveFormats' order.
        QStringList filters;
        for (const SaveFormat& format : kSaveFormats) filters.push_back(QLatin1StringView(format.filter));
        QString chosen = filters.front();
        SaveChoice choice;
        choice.path = QFileDialog::getSaveFileName(parent, translatedQt(text::gbk::kSaveDialogTitle),
                                                   QDir::home().filePath(QStringLiteral("links.txt")),
                                                   filters.join(QStringLiteral(";;")), &chosen);
        const qsizetype at = filters.indexOf(chosen);
        choice.format = kSaveFormats[static_cast<std::size_t>(std::max<qsizetype>(at, 0))].format;
        return choice;
    };
    // The keyboard's way to the two row actions: Enter hands the selected
    // link on, as a double-click does, once per press (a held key repeats);
    // Ctrl+C copies the selection, as a right press does.
    auto* enter = new QShortcut(m_linkList);
    enter->setKeys(enterKeys());
    enter->setContext(Qt::WidgetShortcut);
    enter->setAutoRepeat(false);
    connect(enter, &QShortcut::activated, this, &LinkWindow::openSelectedLink);
    onKeys(*m_linkList, {QKeySequence::Copy}, [this] { copySelectedLink(); });
}

LinkWindowControls LinkWindow::controls() { return {this, m_linkStatusLabel, m_linkList}; }

void LinkWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_placed) return;
    m_placed = true;
    placeCentred(*this, kOuterWidth, kOuterHeight);
    setFixedSize(size());
}

void LinkWindow::runWork(std::function<void()> work) {
    if (m_program == nullptr) {
        work();
        return;
    }
    m_program->startWorker([work = std::move(work)](const std::stop_token&) { work(); });
}

void LinkWindow::showStatus(std::string_view text, Colour colour) {
    ops::batch([&] {
        ops::setText(QPointer<QLabel>(m_linkStatusLabel), text);
        ops::setTextColour(QPointer<QLabel>(m_linkStatusLabel), colour);
    });
    // A long reason is cut by the line; the whole of it on hover.
    m_linkStatusLabel->setToolTip(qtFromGbk(text));
}

void LinkWindow::openSelectedLink() {
    if (m_linkList->rowCount() == 0) return;
    std::string link(m_linkList->row(m_linkList->activeRow()).link);
    // A separator row or no selection gives the empty text: nothing to hand on.
    if (link.empty()) return;
    if (!handoff::isHandOffSafe(link)) {
        ops::showMessage(translated(text::gbk::kRefusedLinkText), translated(text::gbk::kFriendlyTitle));
        return;
    }
    if (m_program == nullptr) return;
    // One hand-off of a link at a time, and only a few at once: a key held
    // down or a frantic user must not start a program per press.
    if (m_linksInFlight.contains(link)) {
        showStatus(translated(text::gbk::kHandOffSameLinkText), kHandOffPendingColour);
        return;
    }
    if (m_linksInFlight.size() >= kMaxHandOffsInFlight) {
        showStatus(translated(text::gbk::kHandOffBusyText), kHandOffPendingColour);
        return;
    }
    m_linksInFlight.insert(link);
    const std::uint64_t serial = ++m_handOffSerial;
    showStatus(translated(text::gbk::kHandingOffText), kHandOffPendingColour);
    // A program or the RPC call may take seconds: never on the GUI thread.
    m_program->startWorker(
        [link = std::move(link), serial, settings = m_program->handoff,
         controls = controls()](const std::stop_token&) { handOffLink(link, serial, settings, controls); });
}

void LinkWindow::handOffEnded(std::uint64_t serial, const std::string& link, const HandOffStatus& status) {
    m_linksInFlight.erase(link);
    // An older hand-off that ends late never hides a newer one's outcome.
    if (serial < m_shownHandOffSerial) return;
    m_shownHandOffSerial = serial;
    showStatus(status.text, status.colour);
}

void LinkWindow::copySelectedLink() {
    if (m_linkList->rowCount() == 0) return;
    std::vector<RowRange> ranges = m_linkList->selectedRanges();
    const bool several = ranges.size() > 1 || (!ranges.empty() && ranges.front().last > ranges.front().first);
    // The text is built on a worker from the shown rows: a selection of
    // millions of links must not hold the GUI thread.
    runWork([rows = m_linkList->linkModel()->rows(), ranges = std::move(ranges), several] {
        copySelectedLinks(*rows, ranges, several);
    });
}

void LinkWindow::copyAllLinks() {
    runWork([rows = m_linkList->linkModel()->rows(), shown = m_linkList->linkModel()->shownRows()] {
        copyAllLinkRows(*rows, shown);
    });
}

namespace {

bool holdsALink(const LinkRows& rows, const std::vector<RowRange>& ranges) {
    for (const RowRange& range : ranges) {
        for (int r = range.first; r <= range.last; ++r) {
            if (static_cast<std::size_t>(r) < rows.shownSize() &&
                !rows.shownRow(static_cast<std::size_t>(r)).separator) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void LinkWindow::saveLinks() {
    if (m_program == nullptr) return;
    std::shared_ptr<const LinkRows> rows = m_linkList->linkModel()->rows();
    std::vector<RowRange> ranges = m_linkList->selectedRanges();
    // Nothing selected: every row shown so far.
    const int shown = m_linkList->rowCount();
    if (ranges.empty() && shown > 0) ranges.push_back({0, shown - 1});
    // Nothing to save: no dialog. The look ends at the first link, so it
    // costs next to nothing however long the list.
    if (!holdsALink(*rows, ranges)) return;
    const SaveChoice choice = m_chooseSaveFile ? m_chooseSaveFile(this) : SaveChoice{};
    if (choice.path.isEmpty()) return;
    m_program->startWorker([rows = std::move(rows), ranges = std::move(ranges), choice,
                            settings = m_program->handoff](const std::stop_token&) {
        saveDownloadList(*rows, ranges, choice.path, settings, choice.format);
    });
}

LinkWindow* startLinkWindow(Program& program, std::string address, const QPointer<QLabel>& mainStatusLabel,
                            std::shared_ptr<const site::SiteScraper> site) {
    auto* window = new LinkWindow(&program);
    program.startWorker([&program, controls = window->controls(), address = std::move(address),
                         mainStatusLabel, site = std::move(site)](const std::stop_token& stop) {
        loadLinkPage(program, stop, controls, address, mainStatusLabel, site);
    });
    return window;
}

LinkWindow* startLinkWindow(Program& program, const QPointer<QLabel>& mainStatusLabel) {
    // The address is fixed as the window opens: the worker reads no shared
    // state, and a later choice cannot change what this window lists.
    const SharedState& state = program.state;
    SiteInUse site = state.detailSite.get();
    if (!site.scraper) {
        return startLinkWindow(program,
                               site::resolveDetailAddress(state.detailUrl.get(), state.searchBaseUrl.get()),
                               mainStatusLabel);
    }
    return startLinkWindow(program, site::resolveDetailAddress(state.detailUrl.get(), site.address),
                           mainStatusLabel, std::move(site.scraper));
}

void openLinkWindow(Program& program, const QPointer<QLabel>& mainStatusLabel) {
    ops::openWindow(startLinkWindow(program, mainStatusLabel), true);
}

}  // namespace lumvar::gui
