// LinkWindow: the download links of one search result.
//
// openLinkWindow creates it with the detail address of the chosen result and
// starts loadLinkPage, which fetches that address, builds the rows (number,
// title, link, an empty row after each download block) and hands them to the
// GUI thread, which shows them (or drops them when the window is gone), then
// the count, or in red that the page could not be had. The list is a model
// over those rows (link_table_model.h): copies and saves read the rows, never
// the widget, and build their texts on workers.
//
// The user hands a link on (double-click or Enter, not repeated while the key
// is held) to the target the Program's hand-off settings name
// (core/handoff/handoff_dispatch.h), on a worker: one hand-off of a link at a
// time, at most kMaxHandOffsInFlight at once. The status line shows a
// hand-off under way and then the newest outcome, success and failure in
// their own colours; a failure also gets a message box that offers to copy
// the link (its real address for a wrapper link). A right press copies the
// pressed row's link, or the selection it belongs to, one per line;
// copyAllButton copies every line (copyAllText), folded rows included;
// saveButton writes the selected links, or all, to a file the user picks in
// the format the user picks: a downloader's list (downloadListOf, real
// addresses for wrapper links), an aria2 input file, JSON or Metalink
// (exportLinks). With nothing to copy
// the clipboard is left alone and the window says so. A wrapper link's cell
// shows its real address as a tooltip. Closing the window while a worker runs
// is safe: the worker's later changes are dropped.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "gui/link_list.h"
#include "gui/window_ops.h"
#include "core/handoff/handoff_dispatch.h"
#include "core/handoff/link_export.h"
#include "core/site/link_flow.h"

namespace lumvar::gui {

class Program;

class LinkWindow;

struct LinkWindowControls {
    QPointer<LinkWindow> window;
    QPointer<QLabel> linkStatusLabel;
    QPointer<LinkList> linkList;
};

// What the status line says about a hand-off (GBK), and in which colour.
struct HandOffStatus {
    std::string text;
    Colour colour;
    friend bool operator==(const HandOffStatus&, const HandOffStatus&) = default;
};
inline constexpr Colour kHandOffPendingColour{0, 0, 0};
inline constexpr Colour kHandedOnColour{0, 128, 0};
inline constexpr Colour kHandOffFailedColour{255, 0, 0};

// The status line's text for a finished hand-off: taken (green), or why not
// (red), with the warning that the downloader may have taken it after all
// when it did not answer in time; either names the target and `route`, the
// setting that chose it (empty: the target alone). A refusal by the
// allowlist keeps its one message.
[[nodiscard]] HandOffStatus handOffStatusOf(const handoff::HandoffResult& result,
                                            std::string_view route = {});

// The setting that routes `link`: "handoff-<kind>" when the settings route
// its kind, else "handoff".
[[nodiscard]] std::string routeSettingOf(std::string_view link, const handoff::HandoffSettings& settings);

class LinkWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOuterWidth = 880;
    static constexpr int kOuterHeight = 587;
    static constexpr int kSaveButtonWidth = 80;
    static constexpr int kHintWidth = 712 - kSaveButtonWidth - 8;
    // Hand-offs under way at once; a press beyond waits for one to end.
    static constexpr std::size_t kMaxHandOffsInFlight = 4;

    // Without a Program the window lists and copies but hands nothing on and
    // saves nothing (both run on the Program's workers).
    explicit LinkWindow(Program* program = nullptr, QWidget* parent = nullptr);

    [[nodiscard]] LinkWindowControls controls();

    QPushButton* copyAllButton() const { return m_copyAllButton; }
    QPushButton* saveButton() const { return m_saveButton; }
    QLabel* linkStatusLabel() const { return m_linkStatusLabel; }
    LinkList* linkList() const { return m_linkList; }

    // Hand-offs started and not yet ended.
    [[nodiscard]] std::size_t handOffsInFlight() const { return m_linksInFlight.size(); }

    void openSelectedLink();
    void copySelectedLink();
    void copyAllLinks();
    void saveLinks();

    // Asks for the file saveLinks writes and its format (the dialog's
    // filters: plain list, aria2 input file, JSON, Metalink); an empty name
    // cancels. A file dialog unless replaced (tests).
    struct SaveChoice {
        QString path;
        handoff::ExportFormat format = handoff::ExportFormat::List;
    };
    using SaveFileChooser = std::function<SaveChoice(QWidget* parent)>;
    void setSaveFileChooser(SaveFileChooser chooser) { m_chooseSaveFile = std::move(chooser); }

    // A hand-off's end, told by its worker on the GUI thread: `link` may be
    // handed on again, and `status` shows unless a later hand-off's outcome
    // already does.
    void handOffEnded(std::uint64_t serial, const std::string& link, const HandOffStatus& status);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Runs `work` on a worker of the Program, or here without one.
    void runWork(std::function<void()> work);
    void showStatus(std::string_view text, Colour colour);

    Program* m_program;
    SaveFileChooser m_chooseSaveFile;
    QPushButton* m_copyAllButton;
    QPushButton* m_saveButton;
    QLabel* m_linkStatusLabel;
    LinkList* m_linkList;
    bool m_placed = false;
    // GUI thread only.
    std::set<std::string> m_linksInFlight;
    std::uint64_t m_handOffSerial = 0;
    std::uint64_t m_shownHandOffSerial = 0;
};

// A link page as the loader hands it to the GUI thread: the request's outcome
// and, for a page, its rows.
struct LinkListing {
    site::RequestOutcome request;
    std::shared_ptr<const LinkRows> rows;
};

// GETs `address` and builds its rows (worker thread), with `site`'s encoding
// and markers (null: the built-in site's).
[[nodiscard]] LinkListing loadLinkListing(std::string_view address, net::Session& session,
                                          const site::SiteScraper* site = nullptr);

// The worker of one opening of LinkWindow: lists the links of `address`.
// `mainStatusLabel` is the main window's status text, which its progress
// indicator writes while a search is still running.
void loadLinkPage(Program& program, const std::stop_token& stop, const LinkWindowControls& controls,
                  const std::string& address, const QPointer<QLabel>& mainStatusLabel,
                  const std::shared_ptr<const site::SiteScraper>& site = nullptr);

// The worker of one hand-off, number `serial` of its window: hands `link` on
// and reports the result in the window's status line, and a failure also in
// a message box.
void handOffLink(const std::string& link, std::uint64_t serial, const handoff::HandoffSettings& settings,
                 const LinkWindowControls& controls);

// The workers of the copies: the links of `ranges` (copySelected: one per
// line, `several` choosing the message) or every row (copyAll), put on the
// clipboard with the confirmation, or, with no link among them, the clipboard
// left alone and the nothing-to-copy message. copyAll reads the first `shown`
// rows, those the list shows.
void copySelectedLinks(const LinkRows& rows, const std::vector<RowRange>& ranges, bool several);
void copyAllLinkRows(const LinkRows& rows, int shown);

// The worker of one save: writes the links of `ranges` (shown rows) to
// `path` in `format` (link_export.h; the plain list as downloadListOf makes
// it, real addresses for wrapper links) and says how many were written and
// how many refused.
void saveDownloadList(const LinkRows& rows, const std::vector<RowRange>& ranges, const QString& path,
                      const handoff::HandoffSettings& settings = {},
                      handoff::ExportFormat format = handoff::ExportFormat::List);

// Creates a LinkWindow on the detail address of the result chosen last
// (`detailUrl`, resolved against the address its search used, on that
// search's site: `detailSite`) and starts its worker; the caller shows it.
// GUI thread.
LinkWindow* startLinkWindow(Program& program, const QPointer<QLabel>& mainStatusLabel);
// The same for `address`, taken as it stands, on `site` (null: the built-in).
LinkWindow* startLinkWindow(Program& program, std::string address, const QPointer<QLabel>& mainStatusLabel,
                            std::shared_ptr<const site::SiteScraper> site = nullptr);

// startLinkWindow, then runs the window modally until it is closed.
void openLinkWindow(Program& program, const QPointer<QLabel>& mainStatusLabel);

}  // namespace lumvar::gui
