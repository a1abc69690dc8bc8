#!/usr/bin/env bash
# tools/apt-lock-wait against real apt-get, on an apt state of the test's own (lists, cache and
# dpkg's folder in WORK-DIR, no sources), whose locks a second process holds:
#   the lists lock of `apt-get update`, and the dpkg lock of `apt-get install`, each released
#   after a few seconds: the command waits, says so once, naming the holder, and succeeds;
#   a lock held longer than TAVREL_APT_LOCK_WAIT: apt-get's own status and messages;
#   a failure that is no lock: reported at once, without waiting.
#
#   apt_lock_wait_test.sh PYTHON3 APT-LOCK-WAIT WORK-DIR
set -euo pipefail
(($# == 3)) || {
    echo "usage: $0 PYTHON3 APT-LOCK-WAIT WORK-DIR" >&2
    exit 2
}
python=$1
wait_tool=$2
work=$3
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/dpkg" "$work/parts"
work=$(cd "$work" && pwd)
: >"$work/dpkg/status"
apt=(apt-get -o "Dir::State::status=$work/dpkg/status" -o "Dir::State::Lists=$work/lists"
     -o "Dir::Cache=$work/cache" -o "Dir::Etc::SourceList=/dev/null"
     -o "Dir::Etc::SourceParts=$work/parts" -o "APT::Sandbox::User=$(id -un)")

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# Holds LOCK (apt's kind: an fcntl lock) for SECONDS; ready once the lock is taken.
holder=
hold() {
    "$python" -c '
import fcntl, sys, time
f = open(sys.argv[1], "w")
fcntl.lockf(f, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(float(sys.argv[2]))' "$1" "$2" >"$work/holder.out" &
    holder=$!
    for _ in $(seq 100); do
        grep -q held "$work/holder.out" && return 0
        sleep 0.05
    done
    echo "the lock holder did not start" >&2
    exit 1
}

for case in "lists/lock update" "dpkg/lock-frontend install"; do
    read -r lock command <<<"$case"
    hold "$work/$lock" 1
    status=0
    started=$(date +%s.%N)
    TAVREL_APT_LOCK_WAIT=60 "$wait_tool" "${apt[@]}" "$command" >"$work/out" 2>&1 || status=$?
    took=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
    wait "$holder"
    ((status == 0)) || fail "$command: exit status $status after the lock was released ($(cat "$work/out"))"
    count=$(grep -c "holds apt's lock (process $holder (python3)): waiting" "$work/out" || true)
    ((count == 1)) || fail "$command: said $count times that it waits for process $holder: $(cat "$work/out")"
    awk -v t="$took" 'BEGIN { exit !(t >= 1) }' || fail "$command: done in $took s, before the lock was released"
done

hold "$work/lists/lock" 30
status=0
TAVREL_APT_LOCK_WAIT=0 "$wait_tool" "${apt[@]}" update >"$work/out" 2>&1 || status=$?
kill "$holder"
wait "$holder" 2>/dev/null || true
((status == 100)) || fail "a lock held too long: exit status $status, not apt-get's 100"
grep -q "Could not get lock" "$work/out" || fail "a lock held too long: apt-get's message is not shown"
grep -q "still held after 0 s" "$work/out" || fail "a lock held too long: not said: $(cat "$work/out")"

status=0
started=$(date +%s)
"$wait_tool" "${apt[@]}" install tavrel-no-such-package >"$work/out" 2>&1 || status=$?
((status == 100)) || fail "a missing package: exit status $status, not 100"
! grep -q waiting "$work/out" || fail "a missing package: waited for a lock"
(($(date +%s) - started < 2)) || fail "a missing package: not reported at once"

((failures == 0)) && echo "apt-lock-wait waits for both locks, and only for them"
exit $((failures > 0))
