// The settings file's lines on any bytes against the plain model, every value
// through the checks (no secret in a reason), and the hand-off command
// template: a template that is accepted splits again into the same words
// once each word is quoted back.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings/settings.h"
#include "core/settings/settings_file.h"
#include "fuzz/models.h"
#include "fuzz/settings_model.h"

using namespace lumvar;
using namespace lumvar::fuzz;

namespace {

void checkLines(std::string_view text) {
    const settings::SettingsFileLines real = settings::parseSettingsLines(text);
    const ModelLines model = modelSettingsLines(text, settings::kMaxSettingsLineBytes);
    LUMVAR_FUZZ_CHECK(real.entries.size() == model.entries.size());
    for (std::size_t i = 0; i < model.entries.size(); ++i) {
        const settings::SettingsEntry& r = real.entries[i];
        const ModelEntry& m = model.entries[i];
        LUMVAR_FUZZ_CHECK(r.line == m.line && r.section == m.section && r.key == m.key && r.value == m.value);
    }
    LUMVAR_FUZZ_CHECK(real.badLines.size() == model.bad.size());
    for (std::size_t i = 0; i < model.bad.size(); ++i) {
        LUMVAR_FUZZ_CHECK(real.badLines[i].line == model.bad[i].line);
        LUMVAR_FUZZ_CHECK(static_cast<int>(real.badLines[i].kind) == static_cast<int>(model.bad[i].kind));
    }

    for (const settings::SettingsEntry& entry : real.entries) {
        settings::Settings settings = settings::builtInSettings();
        const auto problem = settings::applySetting(settings, entry.key, entry.value);
        if (problem && entry.key == settings::kSecretKey && entry.value.size() >= 4) {
            LUMVAR_FUZZ_CHECK(problem->find(entry.value) == std::string::npos);
        }
    }
}

void checkTemplate(std::string_view text) {
    const settings::CommandTemplate split = settings::splitCommandTemplate(text);
    LUMVAR_FUZZ_CHECK(split.words.empty() != split.error.empty());
    if (split.words.empty()) return;
    LUMVAR_FUZZ_CHECK(split.words.front() != "%u");
    bool hasLink = false;
    std::string again;
    for (const std::string& word : split.words) {
        hasLink = hasLink || word == "%u";
        LUMVAR_FUZZ_CHECK(word == "%u" || word.find("%u") == std::string::npos);
        for (char c : word) {
            LUMVAR_FUZZ_CHECK(c == '\t' || !(static_cast<unsigned char>(c) < 0x20 || c == 0x7F));
        }
        // Quoted back: '…' for a word without a single quote, "…" otherwise.
        const char quote = word.find('\'') == std::string::npos ? '\'' : '"';
        if (quote == '"' && word.find('"') != std::string::npos) return;  // holds both: no plain quoting
        again += quote + word + quote + ' ';
    }
    LUMVAR_FUZZ_CHECK(hasLink);
    LUMVAR_FUZZ_CHECK(settings::splitCommandTemplate(again).words == split.words);
    const std::vector<std::string> argv = settings::commandForLink(split.words, "a b'\"%u");
    LUMVAR_FUZZ_CHECK(argv.size() == split.words.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkLines(text);
    checkTemplate(text.substr(0, 512));
    return 0;
}
