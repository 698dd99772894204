#!/bin/bash
# run_tool.sh TOOL [ARG...]: runs a checking tool that may not be installed;
# a missing tool skips the test (exit 77) instead of failing it.
# The check fails on a non-zero exit and on any line the tool writes to
# standard error.
set -u
tool=$1
shift
if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: skipped"
    exit 77
fi
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
"$tool" "$@" 2>"$errors"
status=$?
cat "$errors" >&2
[ "$status" -eq 0 ] && [ ! -s "$errors" ]
