#!/usr/bin/env bash
# Instructions per input byte of both scrapes, counted by callgrind over one
# run of each on the ~100 KB search page and the ~50 KB detail page, beside
# memmem counting one marker over the same bytes.
#
#   bench/scrape/callgrind.sh [BUILD_DIR]     (default: build-perf, a Release build)
set -euo pipefail
build=${1:-$(dirname "$0")/../../build-perf}
tool=$build/bench/scrape/lumvar_scrape_callgrind
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf '%-12s %-7s %9s %12s %10s\n' page run bytes instructions per_byte
for page in search-100k detail-50k; do
    runs="scrape scan memmem"
    # One scrape, copying once; beside it the built-in's definition and a
    # site of another markup, both compiled at load time.
    [[ $page == search-* ]] && runs="scrape compiled other memmem"
    for run in $runs; do
        summary=$(valgrind --tool=callgrind --callgrind-out-file="$out/cg" \
            --toggle-collect='*measuredRun*' "$tool" "$page" "$run" 2>/dev/null)
        bytes=$(sed -n 's/.*: \([0-9]*\) bytes.*/\1/p' <<<"$summary")
        instructions=$(sed -n 's/^summary: \([0-9]*\).*/\1/p' "$out/cg")
        printf '%-12s %-7s %9s %12s %10s\n' "$page" "$run" "$bytes" "$instructions" \
            "$(awk -v i="$instructions" -v b="$bytes" 'BEGIN { printf "%.2f", i / b }')"
    done
done
