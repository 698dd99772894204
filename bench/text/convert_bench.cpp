// GBK to UTF-8 with escapes as the command line writes a search result: the
// five fields of every row of the generated ~10 MB search page (bench/scrape/
// site_pages.h), each written through writeGbkAsUtf8 with the TSV escapes
// (control bytes, DEL and '\'), one after the other into one buffer. Bytes
// per second count the UTF-8 written, so the time per output byte is
// 1 / bytes_per_second. Fields are short (a few to some tens of bytes), so
// this measures the per-field cost as much as the per-byte one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/scrape/site_pages.h"
#include "bench/text/prepared_main.h"
#include "core/site/search_rules.h"
#include "core/text/codepage.h"

namespace lumvar::bench {
namespace {

struct Fields {
    site::SearchPage page;
    std::vector<std::string_view> fields;  // every row's five fields in order
    std::size_t room = 0;                  // gbkAsUtf8Room summed over them
};

const Fields& fields() {
    static const Fields all = [] {
        Fields out;
        out.page = site::scrapeSearchPage(generateSearchPage(10U << 20).html);
        for (const site::SearchRow& row : out.page.rows) {
            for (const std::string_view field : {row.name, row.type, row.resource, row.time, row.detail}) {
                out.fields.push_back(field);
                out.room += text::gbkAsUtf8Room(field.size());
            }
        }
        return out;
    }();
    return all;
}

// The command line's TSV escapes: control bytes as \x and two hex digits,
// tab, line feed and carriage return by name, and the backslash doubled.
const text::AsciiEscapes& tsvLikeEscapes() {
    static const text::AsciiEscapes escapes = [] {
        text::AsciiEscapes table;
        for (unsigned c = 0; c < 0x20; ++c) {
            const char text[] = {'\\', 'x', "01"[c >> 4], "0123456789abcdef"[c & 0xF]};
            table.set(static_cast<unsigned char>(c), std::string_view(text, sizeof text));
        }
        table.set(0x7F, "\\x7f");
        table.set('\\', "\\\\");
        table.set('\t', "\\t");
        table.set('\n', "\\n");
        table.set('\r', "\\r");
        return table;
    }();
    return escapes;
}

void BM_WriteSearchFieldsTsv(benchmark::State& state) {
    const Fields& all = fields();
    const text::AsciiEscapes& escapes = tsvLikeEscapes();
    const auto buffer = std::make_unique_for_overwrite<char[]>(all.room);
    std::size_t written = 0;
    for (auto _ : state) {
        char* at = buffer.get();
        for (const std::string_view field : all.fields) at = text::writeGbkAsUtf8(at, field, escapes);
        written = static_cast<std::size_t>(at - buffer.get());
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.counters["fields"] = static_cast<double>(all.fields.size());
    state.counters["utf8_bytes"] = static_cast<double>(written);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(written));
}

BENCHMARK(BM_WriteSearchFieldsTsv)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumvar::bench

int main(int argc, char** argv) {
    return lumvar::bench::runPrepared(argc, argv, [] { (void)lumvar::bench::fields(); });
}
