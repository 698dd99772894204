#!/bin/bash
# completion_test.sh FILE: the bash completion of lumvar-cli offers the
# commands, the options and the values of --handoff, and nothing in place of
# a keyword or an address.
set -u
# shellcheck source=/dev/null
source "$1"

failures=0
expect() {
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _lumvar_cli
    local got="${COMPREPLY[*]}"
    if [ "$got" != "$want" ]; then
        echo "completing [$*]: expected [$want], got [$got]"
        failures=$((failures + 1))
    fi
}

expect "search links send sites site" lumvar-cli ""
expect "search send" lumvar-cli se
expect "search links send sites site" lumvar-cli --json ""
expect "" lumvar-cli search ""
expect "" lumvar-cli links /movie/21 ""
expect "--proxy" lumvar-cli --pro
expect "--real" lumvar-cli links /movie/21 --links-only --re
expect "--handoff --handoff-magnet --handoff-http --handoff-ftp --handoff-ed2k --handoff-command" lumvar-cli search x --handoff
expect "system aria2 command transmission qbittorrent" lumvar-cli send /movie/1 --handoff ""
expect "qbittorrent" lumvar-cli send /movie/1 --handoff-magnet q
expect "metalink" lumvar-cli links /movie/1 --format m
expect "aria2" lumvar-cli --handoff a
expect "--aria2-rpc --aria2-secret-file" lumvar-cli --aria2
expect "" lumvar-cli --site-host ""
expect "validate check" lumvar-cli site ""
expect "" lumvar-cli sites ""

expect "-h" lumvar-cli -h
[ "$(complete -p lumvar-cli)" = "complete -F _lumvar_cli lumvar-cli" ] ||
    { echo "lumvar-cli has no completion registered"; failures=$((failures + 1)); }
exit $((failures > 0))
