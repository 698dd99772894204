// A link window on a loopback detail page, offscreen, and the page's markup.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/program.h"
#include "gui/link_window.h"
#include "gui/status_texts.h"
#include "tests/support/gui_test_helpers.h"
#include "tests/support/loopback_server.h"

namespace lumvar::testing {

inline std::string anchor(const std::string& link, const std::string& title) {
    return "<li><a href=\"" + link + "\" title=\"" + title + "\" target=\"_blank\">" + title + "</a></li>";
}

// One download block of the detail page: (link, title) pairs.
inline std::string block(const std::vector<std::pair<std::string, std::string>>& links,
                         const std::string& start = "<ul class=\"downurl\"") {
    std::string html = start + ">";
    for (const auto& [link, title] : links) html += anchor(link, title);
    return html + "</ul><script>echoDown('x')</script>\n";
}

class LinkWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.state.searchFinished = true;
        program.state.searchBaseUrl.set(site.url("/search.asp?keyword="));
        mainStatus = new QLabel;
        mainStatus->setText(QStringLiteral("main status"));
    }
    void TearDown() override {
        EXPECT_TRUE(program.waitForIdle());
        delete window.data();
        delete mainStatus.data();
    }

    // Opens a window on `page` served at a site-relative detail address.
    void open(const std::string& page, int delayMs = 0, int status = 200) {
        site.serve("/movie/1", page, delayMs, status);
        openOn("/movie/1");
    }
    void openOn(const std::string& detail) {
        program.state.detailUrl.set(detail);
        window = gui::startLinkWindow(program, mainStatus);
        window->show();
    }
    bool waitForCount(int count) {
        return waitFor(
            [&] { return window && gbkTextOf(window->linkStatusLabel()) == gui::countStatusText(count); },
            10000);
    }
    std::vector<std::string> row(int r) const {
        return {window->linkList()->cellText(r, 0), window->linkList()->cellText(r, 1),
                window->linkList()->cellText(r, 2)};
    }
    void select(int r) { window->linkList()->selectRow(r); }
    // The rows the list shows, as its model holds them.
    std::vector<site::LinkRow> listedRows() const {
        const std::shared_ptr<const gui::LinkRows> rows = window->linkList()->linkModel()->rows();
        std::vector<site::LinkRow> out;
        for (std::size_t r = 0; r < rows->size(); ++r) out.push_back(rows->row(r));
        return out;
    }
    // Runs `action` and returns the text of the message box it leads to
    // (pressed away); empty when none shows within `timeoutMs`.
    std::string messageAfter(const std::function<void()>& action, int timeoutMs = 10000) {
        testing::MessageSeen seen;
        testing::dismissNextMessageBox(&seen, timeoutMs);
        action();
        (void)testing::waitFor([&] { return !seen.text.empty(); }, timeoutMs);
        return seen.text;
    }

    LoopbackServer site;
    gui::Program program{fastTimings()};
    QPointer<QLabel> mainStatus;
    QPointer<gui::LinkWindow> window;
};

}  // namespace lumvar::testing
