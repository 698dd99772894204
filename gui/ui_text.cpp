/*
 * Switches the program between its GBK constants and their English translations. useLanguage
 * installs the catalogue and then sets one atomic flag; translated and translatedQt read that flag
 * first and, when it is off, skip the lookup altogether. In English a text takes two steps: its
 * GBK bytes lead to the UTF-8 source text, and Qt translates that.
 */
#include "gui/ui_text.h"

#include <QCoreApplication>
#include <QTranslator>

#include <atomic>
#include <unordered_map>

#include "gui/qt_text.h"
#include "gui/ui_sources.h"

namespace lumvar::gui {
namespace {

// Set on the GUI thread before the workers that read it start.
std::atomic<bool> g_english{false};

// The catalogue's source text (UTF-8) of each GBK constant.
const std::unordered_map<std::string_view, const char*>& sourceTexts() {
    // Built once, on first use; the language makes this initialisation thread-safe, so workers may
    // arrive together.
    static const std::unordered_map<std::string_view, const char*> sources = [] {
        std::unordered_map<std::string_view, const char*> map;
        for (const ui::SourceText& source : ui::kSourceTexts) map.emplace(source.gbk, source.utf8);
        return map;
    }();
    return sources;
}

QTranslator& englishCatalogue() {
    static QTranslator* translator = new QTranslator;  // lives as long as the application
    return *translator;
}

}  // namespace

bool useLanguage(settings::Language language) {
    QTranslator& english = englishCatalogue();
    // System also ends up here: Chinese is put in force, yet the result is false.
    if (language != settings::Language::English) {
        QCoreApplication::removeTranslator(&english);
        g_english = false;
        return language == settings::Language::Chinese;
    }
    // Loaded only once; a failure returns before the flag is touched.
    if (english.isEmpty() && !english.load(QStringLiteral(":/i18n/lumvar_en.qm"))) return false;
    if (!QCoreApplication::installTranslator(&english)) return false;
    g_english = true;
    return true;
}

settings::Language languageInUse() {
    return g_english ? settings::Language::English : settings::Language::Chinese;
}

std::string translated(std::string_view gbkText) {
    if (!g_english) return std::string(gbkText);
    const auto& sources = sourceTexts();
    const auto source = sources.find(gbkText);
    if (source == sources.end()) return std::string(gbkText);
    return gbkFromQt(QCoreApplication::translate(ui::kContext, source->second));
}

// Skips the way back through GBK, so characters that GBK lacks survive.
QString translatedQt(std::string_view gbkText) {
    if (!g_english) return qtFromGbk(gbkText);
    const auto& sources = sourceTexts();
    const auto source = sources.find(gbkText);
    if (source == sources.end()) return qtFromGbk(gbkText);
    return QCoreApplication::translate(ui::kContext, source->second);
}

}  // namespace lumvar::gui
