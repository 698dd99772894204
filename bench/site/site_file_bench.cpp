// Reading and checking a site definition: what a program pays at start for
// --site, and `lumvar-cli sites` for a folder of them. The goal is well under
// 5 ms per definition (docs/performance.md).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/site/site_catalogue.h"
#include "core/site/site_file.h"

namespace {

std::string shippedText(const char* name) {
    std::ifstream in(std::string(LUMVAR_SOURCE_SITES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text in memory: the TOML parse and every check, no file system.
void BM_ParseAndValidateDefinition(benchmark::State& state) {
    const std::string text = shippedText("demo.toml");
    for (auto _ : state) {
        lumvar::site::LoadedSite loaded = lumvar::site::parseSiteText(text, "demo.toml");
        if (!loaded.site) state.SkipWithError("the demo definition does not load");
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndValidateDefinition)->Unit(benchmark::kMicrosecond);

// The same from the file, as --site FILE does.
void BM_LoadDefinitionFile(benchmark::State& state) {
    const std::string path = std::string(LUMVAR_SOURCE_SITES_DIR) + "/builtin.toml";
    for (auto _ : state) {
        lumvar::site::LoadedSite loaded = lumvar::site::loadSiteFile(path);
        if (!loaded.site) state.SkipWithError("builtin.toml does not load");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadDefinitionFile)->Unit(benchmark::kMicrosecond);

// --site ID: every file of the shipped folder read to find the id.
void BM_ResolveSiteById(benchmark::State& state) {
    const lumvar::site::SiteFolders folders{LUMVAR_SOURCE_SITES_DIR, ""};
    for (auto _ : state) {
        lumvar::site::LoadedSite loaded = lumvar::site::resolveSite("demo", folders);
        if (!loaded.site) state.SkipWithError("demo is not found");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_ResolveSiteById)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
