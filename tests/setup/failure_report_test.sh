#!/usr/bin/env bash
# tools/failure-report.bash, as the set-up scripts source it: a command that fails anywhere (at
# the top, in a function, in a command substitution, in a pipeline) ends the script with its
# exit status, once naming the command of the script that failed and the advice of the phase.
#
#   failure_report_test.sh FAILURE-REPORT WORK-DIR
set -euo pipefail
(($# == 2)) || {
    echo "usage: $0 FAILURE-REPORT WORK-DIR" >&2
    exit 2
}
report=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# Each case (fields split at @): a name, the script's failing line, its exit status; the report
# names the line.
cases=(
    "top@ls /nonexistent/tavrel@2"
    "function@step() { false; echo after; }; step@1"
    "substitution@x=\"\$(echo inside; exit 3)\"@3"
    "pipeline@(exit 4) | cat@4"
)
for case in "${cases[@]}"; do
    IFS='@' read -r name line status <<<"$case"
    named=$line
    script="$work/$name.sh"
    printf '%s\n' "source '$report'" 'next_step="Mend it, then run me again."' "$line" \
        'echo "went on"' >"$script"
    got=0
    bash "$script" >"$work/$name.out" 2>"$work/$name.err" || got=$?
    ((got == status)) || fail "$name: exit status $got, not $status"
    ! grep -q "went on" "$work/$name.out" || fail "$name: the script went on after the failure"
    count=$(grep -c "this command failed with exit status $status" "$work/$name.err" || true)
    ((count == 1)) || fail "$name: reported $count times: $(cat "$work/$name.err")"
    grep -qF -- "    $named" "$work/$name.err" || fail "$name: '$named' not named: $(cat "$work/$name.err")"
    grep -q "Mend it, then run me again." "$work/$name.err" || fail "$name: no advice"
done

# A script that succeeds says nothing of failures.
printf '%s\n' "source '$report'" 'true' >"$work/success.sh"
bash "$work/success.sh" 2>"$work/success.err" || fail "success: exit status $?"
[[ ! -s "$work/success.err" ]] || fail "success: wrote $(cat "$work/success.err")"

((failures == 0)) && echo "every failure is reported once, with its command and advice"
exit $((failures > 0))
