#!/usr/bin/env bash
# scripts/lib.sh's install_missing against a stand-in apt-get that reports a
# held lock a few times: it waits and says so, apt's other errors end it at
# once, and a lock held past the wait gives up with a message.
set -uo pipefail
[ -n "${DEBUG_LOCK_TEST:-}" ] && set -x
lib=$1
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Nothing is installed; sudo runs the command as it is.
printf '#!/bin/sh\nexit 1\n' >"$stubs/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$stubs/sudo"
# Refuses `update` for a lock LOCKED_TIMES times; `install` fails with FAIL_WITH
# when it is set.
cat >"$stubs/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$STUB_LOG"
case " $* " in
*" update "*)
    n=$(grep -c ' update ' "$STUB_LOG")
    if [ "$n" -le "$LOCKED_TIMES" ]; then
        echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (unattended-upgr)" >&2
        echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
        exit 100
    fi ;;
esac
case " $* " in
*" install "*) if [ -n "$FAIL_WITH" ]; then echo "$FAIL_WITH" >&2; exit 100; fi ;;
esac
exit 0
STUB
chmod +x "$stubs"/*

run() {  # LOCKED_TIMES FAIL_WITH WAIT: runs install_missing, output in $stubs/out
    : >"$stubs/log"
    env PATH="$stubs:$PATH" STUB_LOG="$stubs/log" LOCKED_TIMES="$1" FAIL_WITH="$2" \
        LUMVAR_LOCK_WAIT_SECONDS="$3" LUMVAR_LOCK_RETRY_SECONDS=0 \
        bash -c 'source "$0"; install_missing some-package' "$lib" >"$stubs/out" 2>&1
}

run 2 "" 100 || fail "a lock released after two tries ends in failure: $(cat "$stubs/out")"
grep -q 'holds the package lock (held by process 4242 (unattended-upgr)); waiting' "$stubs/out" ||
    fail "no waiting message: $(cat "$stubs/out")"
[ "$(grep -c ' update ' "$stubs/log")" -eq 3 ] || fail "update not tried three times: $(cat "$stubs/log")"
grep -q 'DPkg::Lock::Timeout=100 install -y -qq --no-install-recommends some-package' "$stubs/log" ||
    fail "install does not wait for the dpkg lock: $(cat "$stubs/log")"
grep -q 'Could not get lock' "$stubs/out" && fail "apt's lock error shown while waiting: $(cat "$stubs/out")"

run 0 "E: Unable to locate package some-package" 100 && fail "a missing package is success"
[ "$(wc -l <"$stubs/log")" -eq 2 ] || fail "another error was retried: $(cat "$stubs/log" "$stubs/out")"
grep -q 'Unable to locate package' "$stubs/out" || fail "apt's own error not shown: $(cat "$stubs/out")"

run 1000 "" 3 && fail "a lock never released is success"
grep -q 'still held after' "$stubs/out" || fail "no give-up message: $(cat "$stubs/out")"
echo "ok"
