// LinkWindow: the download links of one search result.
//
// openLinkWindow creates it and starts loadLinkPage, which fetches
// `detailUrl`, lists every link (number, title, link) with an empty row after
// each download block and shows the count, or in red that the page could not
// be had. The user hands a link on (double-click or Enter) to the target the
// Program's hand-off settings name (links/handoff_dispatch.h), on a worker;
// the status line says when it was taken, a message box says why not and
// offers to copy the link (its real address for a wrapper link). A right
// press copies the selected links, one per line; copyAllButton copies every
// line (the text is built from the list, see copyAllText); saveButton writes
// the selected links, or all, to a file the user picks as a downloader's
// list (downloadListOf, real addresses for wrapper links). A wrapper link's
// cell shows its real address as a tooltip. Closing the window while a
// worker runs is safe: the worker's later changes are dropped.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "gui/list_control.h"
#include "core/handoff/handoff_dispatch.h"
#include "core/site/link_flow.h"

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
    static constexpr int kSaveButtonWidth = 80;
    static constexpr int kHintWidth = 712 - kSaveButtonWidth - 8;

    // Without a Program the window lists and copies but hands nothing on and
    // saves nothing (both run on the Program's workers).
    explicit LinkWindow(Program* program = nullptr, QWidget* parent = nullptr);

    [[nodiscard]] LinkWindowControls controls();

    QPushButton* copyAllButton() const { return m_copyAllButton; }
    QPushButton* saveButton() const { return m_saveButton; }
    QLabel* linkStatusLabel() const { return m_linkStatusLabel; }
    ListControl* linkList() const { return m_linkList; }

    // The rows on the list now, as the loader numbered them; the texts are
    // views into the list's cells, valid until the list changes.
    [[nodiscard]] std::vector<LinkRow> listedRows() const;

    void openSelectedLink();
    void copySelectedLink();
    void copyAllLinks();
    void saveLinks();

    // Asks for the file saveLinks writes; an empty name cancels. A file
    // dialog unless replaced (tests).
    using SaveFileChooser = std::function<QString(QWidget* parent)>;
    void setSaveFileChooser(SaveFileChooser chooser) { m_chooseSaveFile = std::move(chooser); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The links of the selected rows, or of every row when none is selected;
    // separators left out.
    [[nodiscard]] std::vector<std::string> linksToSave() const;

    Program* m_program;
    SaveFileChooser m_chooseSaveFile;
    QPushButton* m_copyAllButton;
    QPushButton* m_saveButton;
    QLabel* m_linkStatusLabel;
    ListControl* m_linkList;
    bool m_placed = false;
};

// The worker of one opening of LinkWindow. `mainStatusLabel` is the main
// window's status text, which its progress indicator writes while a search is
// still running.
void loadLinkPage(Program& program, const std::stop_token& stop, const LinkWindowControls& controls,
                  const QPointer<QLabel>& mainStatusLabel);

// The worker of one hand-off: hands `link` on and reports the result in the
// window's status line or in a message box.
void handOffLink(const std::string& link, const HandoffSettings& settings, const LinkWindowControls& controls);

// The worker of one save: writes `links` to `path` as a downloader's list,
// whole or not at all (core/handoff/link_export.h), and says how many were
// written and how many refused, or why nothing was written. `settings` names
// the control addresses no saved link may point at.
void saveDownloadList(const std::vector<std::string>& links, const QString& path,
                      const HandoffSettings& settings = {});

// Creates a LinkWindow and starts its worker; the caller shows it. GUI thread.
LinkWindow* startLinkWindow(Program& program, const QPointer<QLabel>& mainStatusLabel);

// startLinkWindow, then runs the window modally until it is closed.
void openLinkWindow(Program& program, const QPointer<QLabel>& mainStatusLabel);

}  // namespace lumvar
