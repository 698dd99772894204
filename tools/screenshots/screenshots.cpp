// lumvar-screenshots OUT_DIR [POINTS] [en]: searches the demo site in the
// real main window, opens the first result's link window and saves both as
// PNG files, then double-clicks its first link on a desktop that handles no
// scheme and saves the message that says so (handoff-message.png). With
// POINTS the application font has that size and the files are named for it
// (main-window-14pt.png), to show the windows at a larger font; with en the
// windows show their English texts (main-window-en.png).
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/main_window.h"
#include "gui/program.h"
#include "gui/window_ops.h"
#include "gui/link_window.h"
#include "gui/search_actions.h"
#include "gui/ui_text.h"
#include "core/text/gbk_literals.h"
#include "programs/demo_site/demo_site.h"

namespace {

bool save(QWidget* window, const QString& path) {
    const bool saved = window->grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    return saved;
}

QMessageBox* visibleMessageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) return box;
    }
    return nullptr;
}

bool statusIsCount(const QLabel* label) {
    return label->text().startsWith(lumvar::gui::translatedQt(lumvar::text::gbk::kCountTextHead));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QString suffix;
    bool english = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "en") == 0) {
            english = true;
            continue;
        }
        const int points = std::atoi(argv[i]);
        if (points <= 0) {
            std::fprintf(stderr, "lumvar-screenshots: bad font size %s\n", argv[i]);
            return 2;
        }
        QFont font = QApplication::font();
        font.setPointSize(points);
        QApplication::setFont(font);
        suffix = QStringLiteral("-%1pt").arg(points);
    }
    if (english) {
        if (!lumvar::gui::useLanguage(lumvar::settings::Language::English)) return 1;
        suffix += QStringLiteral("-en");
    }
    lumvar::demo::DemoSite site;
    lumvar::gui::Program program;
    program.state.searchBaseUrl.set(site.searchBaseUrl());
    program.state.searchFinished = true;
    // A desktop without handlers: `true` names none for any scheme, so a
    // double-click ends in the message that offers the copy.
    program.handoff.handlerQuery = "true";

    auto* window = new lumvar::gui::MainWindow;
    const QPointer<QLabel> status = window->statusLabel();
    bool linkShotTaken = false;
    const std::function<void()> openLinks = [&] {
        lumvar::gui::LinkWindow* links = lumvar::gui::startLinkWindow(program, status);
        QTimer::singleShot(0, links, [&, links] {
            if (QTest::qWaitFor([&] { return statusIsCount(links->linkStatusLabel()); }, 20000)) {
                links->linkList()->selectRow(0);
                linkShotTaken =
                    save(links, outDir + QStringLiteral("/link-window") + suffix + QStringLiteral(".png"));
                links->openSelectedLink();
                QMessageBox* box = nullptr;
                linkShotTaken =
                    linkShotTaken &&
                    QTest::qWaitFor([&] { return (box = visibleMessageBox()) != nullptr; }, 20000) &&
                    QTest::qWaitForWindowExposed(box) &&
                    save(box, outDir + QStringLiteral("/handoff-message") + suffix + QStringLiteral(".png"));
                if (box != nullptr) box->close();
                (void)program.waitForIdle();
            }
            links->close();
        });
        lumvar::gui::ops::openWindow(links, true);
    };
    lumvar::gui::connectSearchActions(program, *window, openLinks);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) return 1;

    window->keywordBox()->setText(QString::fromUtf8("星"));
    QTest::mouseClick(window->searchButton(), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return statusIsCount(window->statusLabel()); }, 20000)) return 1;
    window->resultList()->selectRow(0);
    const QString mainShot = outDir + QStringLiteral("/main-window") + suffix + QStringLiteral(".png");
    if (!save(window, mainShot)) return 1;

    lumvar::gui::openSelectedResult(program, window->controls(), openLinks);
    std::fflush(nullptr);
    std::_Exit(linkShotTaken ? 0 : 1);
}
