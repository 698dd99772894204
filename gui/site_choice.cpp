/*
 * Fills the site drop-down and puts the chosen site definition in the shared state, where the next
 * search picks it up. A choice is loaded first and takes effect only if that succeeds; otherwise
 * the box returns to the entry in use. The initial choice and the user's later ones both go
 * through choose, on one Choice that the signal connection keeps alive.
 */
#include "gui/site_choice.h"

#include <QComboBox>

#include <memory>

#include "core/site/site_scraper.h"
#include "core/text/codepage.h"
#include "core/text/gbk_literals.h"
#include "core/text/text_ops.h"
#include "gui/final_status.h"
#include "gui/main_window.h"
#include "gui/program.h"
#include "gui/ui_text.h"

namespace lumvar::gui {
namespace {

// Holds program by reference, so the Program has to outlive the connection that owns this.
struct Choice {
    Program& program;
    QComboBox* box;
    QPointer<QLabel> statusLabel;
    site::SiteFolders folders;
    int current = -1;  // the entry in use
};

void showSiteInUse(QComboBox* box, const std::string& name) {
    box->setToolTip(translatedQt(text::gbk::kSiteTooltipHead) + QString::fromStdString(name));
}

// Loads the entry at `index`; on a broken definition tells why and goes back
// to the entry in use.
void choose(Choice& choice, int index) {
    const std::string wanted = choice.box->itemData(index).toString().toStdString();
    site::LoadedSite loaded = site::resolveSite(wanted, choice.folders);
    if (!loaded.site) {
        const std::string why = loaded.diagnostics.empty() ? wanted : loaded.diagnostics.front().text();
        showFinalStatus(choice.statusLabel, text::concatText(translated(text::gbk::kSiteBrokenTitle),
                                                             "\xA3\xBA", text::utf8ToGbk(why)));
        // Blocked so that going back does not emit currentIndexChanged as a new pick would.
        const QSignalBlocker quiet(choice.box);
        choice.box->setCurrentIndex(choice.current);
        return;
    }
    // Copied first, since the definition may be moved into prepareSite below and the tooltip still
    // needs the name.
    const std::string name = loaded.site->name;
    choice.program.state.site.set(
        loaded.site->id == site::kBuiltInSiteId ? nullptr : site::prepareSite(std::move(*loaded.site)));
    choice.current = index;
    showSiteInUse(choice.box, name);
}

}  // namespace

void connectSiteChoice(Program& program, MainWindow& window, const std::string& initial,
                       const site::SiteFolders& folders) {
    QComboBox* box = window.siteBox();
    auto choice = std::make_shared<Choice>(Choice{program, box, window.statusLabel(), folders});
    int initialIndex = -1;
    {
        const QSignalBlocker quiet(box);
        box->clear();
        for (const site::CatalogueEntry& entry : site::listSites(folders)) {
            if (entry.duplicateOf) continue;
            // A broken file is listed too: choosing it tells what is wrong.
            const QString name = QString::fromStdString(entry.error ? entry.id : entry.name);
            box->addItem(name, QString::fromStdString(entry.id));
            // The path is compared only for a non-empty initial, so an entry with an empty path
            // cannot match by accident.
            if (entry.id == initial || (!initial.empty() && entry.path == initial))
                initialIndex = box->count() - 1;
        }
        if (initialIndex < 0 && site::namesSiteFile(initial)) {
            // A file outside the catalogue, named by --site.
            box->addItem(QString::fromStdString(initial), QString::fromStdString(initial));
            initialIndex = box->count() - 1;
        }
        if (initialIndex < 0)
            initialIndex = box->findData(QString::fromStdString(std::string(site::kBuiltInSiteId)));
        box->setCurrentIndex(initialIndex);
    }
    // A broken initial choice falls back to the built-in site, as at start.
    choice->current = box->findData(QString::fromStdString(std::string(site::kBuiltInSiteId)));
    // Needs current set already, because a failed load puts the box back on it.
    if (initialIndex >= 0) choose(*choice, initialIndex);
    // When the first choice failed to load, choose set no tooltip and the box is back on the
    // built-in entry.
    if (box->currentIndex() == choice->current && choice->current >= 0 && box->toolTip().isEmpty()) {
        showSiteInUse(box, site::builtInSite().name);
    }
    // activated is emitted on user action only, so the setCurrentIndex calls here do not load a
    // site.
    QObject::connect(box, &QComboBox::activated, box, [choice](int index) { choose(*choice, index); });
}

}  // namespace lumvar::gui
