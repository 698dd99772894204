// The windows in each language, as main() makes them from `--language`: a
// scripted run (start, an empty keyword, a search with its progress text, a
// failed search, a link window with its copies, the update prompt) walks every
// label, button, heading, window title and message box it shows. In English
// no text is left in Chinese and each is the catalogue's; in Chinese each is
// the program's own text, byte for byte.
#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/link_window.h"
#include "gui/qt_text.h"
#include "gui/status_texts.h"
#include "gui/ui_sources.h"
#include "gui/ui_text.h"
#include "gui/window_program.h"
#include "programs/demo_site/demo_site.h"
#include "programs/lumvar/command_line.h"
#include "tests/support/gui_test_helpers.h"
#include "tests/support/recording_opener.h"
#include "tests/support/settings_fixtures.h"
#include "tests/support/window_fit.h"
#include "core/text/gbk_literals.h"
#include "core/text/text_ops.h"

namespace lumvar::gui {
namespace {

using demo::DemoSite;
using demo::DemoSiteOptions;

// A Han character or CJK punctuation: what no English text holds.
bool holdsChinese(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF)) {
            return true;
        }
    }
    return false;
}

// Every text a person reads in the visible windows now: titles, labels,
// buttons, list headings, message boxes (their labels and buttons).
std::set<QString> shownTexts() {
    std::set<QString> texts;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        texts.insert(window->windowTitle());
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->isVisible()) texts.insert(label->text());
        }
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->isVisible()) texts.insert(button->text());
        }
        for (const QHeaderView* header : window->findChildren<QHeaderView*>()) {
            if (!header->isVisible() || header->orientation() != Qt::Horizontal) continue;
            for (int column = 0; column < header->count(); ++column) {
                texts.insert(header->model()->headerData(column, Qt::Horizontal).toString());
            }
        }
    }
    texts.erase(QString());
    return texts;
}

class LanguageRun : public ::testing::Test {
protected:
    void TearDown() override {
        stop();
        useLanguage(settings::Language::Chinese);
    }

    void start(const std::vector<std::string>& arguments) {
        stop();
        QStringList line = {QStringLiteral("lumvar")};
        for (const std::string& argument : arguments) line << QString::fromStdString(argument);
        const WindowCommandLine commandLine = parseWindowCommandLine(line);
        ASSERT_EQ(commandLine.action, WindowCommandLine::Action::Run) << commandLine.text.toStdString();
        const settings::Settings settings = settings::loadSettings(
            commandLine.settings, [](const char*) -> const char* { return nullptr; },
            [](const std::string& message) { ADD_FAILURE() << message; });
        ProgramParts parts = windowProgramParts(settings);
        parts.timings = testing::fastTimings();
        program = std::make_unique<Program>(parts);
        window = startMainWindow(*program, parts);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, lumvar::testing::kWindowWaitMs));
        collect();
    }

    void stop() {
        if (!program) return;
        EXPECT_TRUE(program->waitForIdle());
        delete window.data();
        program.reset();
    }

    void collect() {
        for (const QString& text : shownTexts()) seen.insert(text);
    }

    // Runs `action`, which shows a message box; records and dismisses it.
    void throughMessageBox(const std::function<void()>& action) {
        testing::MessageSeen box;
        testing::dismissNextMessageBox(&box);
        action();
        ASSERT_TRUE(testing::waitFor([&] { return !box.text.empty(); }));
        seen.insert(qtFromGbk(box.text));
        seen.insert(qtFromGbk(box.title));
    }

    // Everything a user meets in one run against `site` (and a stopped one).
    void scriptedRun(const std::string& language) {
        DemoSiteOptions slowSearch;
        slowSearch.searchDelayMs = 300;  // long enough to see the progress text
        auto site = std::make_unique<DemoSite>(slowSearch);
        const std::string maker = "127.0.0.1:" + std::to_string(site->makerPort());
        start({"--maker-host", maker, "--update-host", "127.0.0.1:" + std::to_string(site->updatePort()),
               "--language", language});
        ASSERT_TRUE(program->waitForIdle());
        EXPECT_EQ(testing::clippedControls(*window), std::vector<std::string>{});

        throughMessageBox([&] { QTest::mouseClick(window->searchButton(), Qt::LeftButton); });

        // The progress text, looked at while the slow search runs.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { collect(); });
        watch.start(5);
        window->keywordBox()->setText(QString::fromUtf8("星河"));
        QTest::mouseClick(window->searchButton(), Qt::LeftButton);
        ASSERT_TRUE(program->waitForIdle());
        watch.stop();
        collect();
        ASSERT_GT(window->resultList()->rowCount(), 0);

        // The link window, its texts whole, and its two copies.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* links = qobject_cast<LinkWindow*>(widget);
                if (links == nullptr || !links->isVisible() || program->runningWorkers() > 0) continue;
                poll.stop();
                collect();
                EXPECT_EQ(testing::clippedControls(*links), std::vector<std::string>{});
                links->linkList()->selectRow(0);
                throughMessageBox([&] { links->copySelectedLink(); });
                throughMessageBox([&] { links->copyAllLinks(); });
                links->close();
                return;
            }
        });
        poll.start(10);
        window->resultList()->selectRow(0);
        Q_EMIT window->resultDoubleClicked();  // returns once the link window is closed

        // A search the site no longer answers: the failure and the old rows' note.
        site.reset();
        QTest::mouseClick(window->searchButton(), Qt::LeftButton);
        ASSERT_TRUE(program->waitForIdle());
        collect();
        stop();

        // The update prompt of a newer version, which closes the window.
        DemoSiteOptions newer;
        newer.versionDate = "20170101";
        DemoSite updated(newer);
        const testing::RecordingOpener opener;  // the home page goes nowhere
        start({"--maker-host", "127.0.0.1:" + std::to_string(updated.makerPort()), "--update-host",
               "127.0.0.1:" + std::to_string(updated.updatePort()), "--language", language});
        const QPointer<MainWindow> closing = window;
        throughMessageBox([] {});
        ASSERT_TRUE(testing::waitFor([&] { return closing.isNull(); }, 20000));
        program->waitForIdle();
        program.reset();
    }

    std::unique_ptr<Program> program;
    QPointer<MainWindow> window;
    std::set<QString> seen;
};

TEST(LanguageCatalogue, EveryTextHasAnEnglishTranslation) {
    ASSERT_TRUE(useLanguage(settings::Language::English));
    EXPECT_EQ(languageInUse(), settings::Language::English);
    for (const ui::SourceText& source : ui::kSourceTexts) {
        const QString chinese = QString::fromUtf8(source.utf8);
        SCOPED_TRACE(chinese.toStdString());
        EXPECT_EQ(qtFromGbk(source.gbk), chinese);
        const QString english = translatedQt(source.gbk);
        EXPECT_FALSE(english.isEmpty());
        EXPECT_FALSE(holdsChinese(english)) << english.toStdString();
        // Workers compose GBK: the English text survives the way there.
        EXPECT_EQ(qtFromGbk(translated(source.gbk)), english);
    }
    // What is no text of the catalogue (a page's bytes) passes unchanged.
    EXPECT_EQ(translated("\xD0\xC7\xBA\xD3"), "\xD0\xC7\xBA\xD3");

    ASSERT_TRUE(useLanguage(settings::Language::Chinese));
    for (const ui::SourceText& source : ui::kSourceTexts) EXPECT_EQ(translated(source.gbk), source.gbk);
}

TEST_F(LanguageRun, EnglishLeavesNoTextInChineseAndEachIsTheCatalogues) {
    scriptedRun("en");
    std::set<QString> catalogue = {QStringLiteral("Lumvar V1.0"), QStringLiteral("OK")};
    for (const ui::SourceText& source : ui::kSourceTexts) catalogue.insert(translatedQt(source.gbk));
    // The composed texts: counts, and the failure with the old rows' note.
    for (int count : {2, 3}) catalogue.insert(qtFromGbk(countStatusText(count)));
    catalogue.insert(translatedQt(text::gbk::kSiteUnreachableText) +
                     translatedQt(text::gbk::kEarlierRowsNote));

    for (const QString& text : seen) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(holdsChinese(text));
        EXPECT_TRUE(catalogue.contains(text));
    }
    // The run saw the texts of every kind.
    for (std::string_view shown :
         {text::gbk::kSearchButtonCaption, text::gbk::kVersionCaption, text::gbk::kLinkHintCaption,
          text::gbk::kCopyAllCaption, text::gbk::kLinkHeading, text::gbk::kSearchingText,
          text::gbk::kEmptyKeywordText, text::gbk::kCopiedOneText, text::gbk::kCopiedAllText,
          text::gbk::kUpdatePromptText, text::gbk::kUpdatePromptTitle}) {
        EXPECT_TRUE(seen.contains(translatedQt(shown))) << translatedQt(shown).toStdString();
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("Search complete!  Results:  2.")));
}

TEST_F(LanguageRun, ChineseShowsTheProgramsOwnTextsByteForByte) {
    scriptedRun("zh");
    const std::vector<std::string> expected = {
        std::string(text::gbk::kSearchButtonCaption),
        std::string(text::gbk::kHelpTitleCaption),
        std::string(text::gbk::kHelpLineCaption),
        std::string(text::gbk::kVersionCaption),
        std::string(text::gbk::kNumberHeading),
        std::string(text::gbk::kNameHeading),
        std::string(text::gbk::kTypeHeading),
        std::string(text::gbk::kResourceHeading),
        std::string(text::gbk::kUpdateTimeHeading),
        std::string(text::gbk::kLinkHeading),
        std::string(text::gbk::kLinkHintCaption),
        std::string(text::gbk::kCopyAllCaption),
        std::string(text::gbk::kSearchingText),
        std::string(text::gbk::kEmptyKeywordText),
        std::string(text::gbk::kEmptyKeywordTitle),
        std::string(text::gbk::kCopiedOneText),
        std::string(text::gbk::kCopiedAllText),
        std::string(text::gbk::kFriendlyTitle),
        std::string(text::gbk::kUpdatePromptText),
        std::string(text::gbk::kUpdatePromptTitle),
        text::concatText(text::gbk::kCountTextHead, "2", text::gbk::kCountTextTail),
        text::concatText(text::gbk::kCountTextHead, "3",
                         text::gbk::kCountTextTail),  // the link window's downloads
    };
    for (const std::string& text : expected) {
        EXPECT_TRUE(seen.contains(qtFromGbk(text))) << qtFromGbk(text).toStdString();
    }
}

TEST_F(LanguageRun, TheSettingsFileChoosesTheLanguageAndSystemFollowsTheLocale) {
    const test::TempConfig english("language = en\n");
    start({"--config", english.path(), "--maker-host", "127.0.0.1:1", "--update-host", "127.0.0.1:1"});
    EXPECT_EQ(window->searchButton()->text(), QStringLiteral("Search"));
    stop();
    // The option wins over the file.
    start({"--config", english.path(), "--language", "zh", "--maker-host", "127.0.0.1:1", "--update-host",
           "127.0.0.1:1"});
    EXPECT_EQ(gbkFromQt(window->searchButton()->text()), text::gbk::kSearchButtonCaption);
    stop();
    {
        const test::ScopedEnv locale[] = {{"LANGUAGE", nullptr}, {"LC_ALL", "en_US.UTF-8"}};
        start({"--language", "system", "--maker-host", "127.0.0.1:1", "--update-host", "127.0.0.1:1"});
        EXPECT_EQ(window->searchButton()->text(), QStringLiteral("Search"));
        stop();
    }
}

}  // namespace
}  // namespace lumvar::gui
