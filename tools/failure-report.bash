# Sourced by the set-up scripts (install-deps, run-demo, run-tests): a command that fails ends
# the script with a report of what failed and what to do next, on standard error, and the
# command's exit status. Before each phase the script sets `next_step` to the advice for a
# failure there.
set -Eeuo pipefail
next_step=""

report_failure() {
    local status=$1 command=$2 line=$3
    # A subshell (a command substitution, a pipeline's part) ends quietly: the command of the
    # script that ran it fails in turn and is the one reported.
    if ((BASH_SUBSHELL > 0)); then
        exit "$status"
    fi
    trap - ERR
    # The script's line shows a pipeline whole; the command alone where the line does not hold
    # it (a command continued over lines).
    local text=""
    if [[ -r "$0" ]]; then
        text="$(sed -n "${line}{s/^[[:space:]]*//;p}" "$0")"
    fi
    if [[ -z "$text" || "$text" != *"$command"* ]]; then
        text=$command
    fi
    {
        printf '\n%s: this command failed with exit status %s (line %s):\n    %s\n' \
            "${0##*/}" "$status" "$line" "$text"
        if [[ -n "$next_step" ]]; then
            printf '%s\n' "$next_step" | fold -s -w 96 | sed 's/^/  /'
        fi
    } >&2
    exit "$status"
}
trap 'report_failure "$?" "$BASH_COMMAND" "$LINENO"' ERR
