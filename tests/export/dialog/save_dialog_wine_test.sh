#!/usr/bin/env bash
# The real Windows Save dialog, end to end under Wine: a small program shows it on a private X
# server and xdotool answers it as a user would.
#
#   save_dialog_wine_test.sh WINE_RUN PREFIX BITS PROBE
#
# WINE_RUN is tools/wine-run, PREFIX a Wine prefix of this test's own (the test ends every Wine
# process of it), BITS the probe's (32 or 64), PROBE the program that shows the dialog once
# (see save_dialog_wine_probe.cpp). Exit 77 (skipped): no Xvfb, xdotool or Wine for those bits.
set -euo pipefail
(($# == 4)) || {
    echo "usage: $0 WINE_RUN PREFIX BITS PROBE" >&2
    exit 2
}
wine_run=$1 prefix=$2 bits=$3 probe=$4

# Generous: a window on a loaded machine may take long to appear; nothing here races a clock.
readonly patience=60
# The dialog's window has the class of its program. Its title, Big5 bytes in Wine's default
# code page, is no use to look for.
readonly window_class="^$(basename "$probe" | sed 's/[.]/[.]/g')\$"

windows_tests="$(cd "$(dirname "$0")/../../windows" && pwd)"
source "$windows_tests/test_common.sh"
source "$windows_tests/private_display.sh"

skip_unless_programs Xvfb xdotool timeout
skip_unless_wine "$wine_run" "$bits"

work=$(mktemp -d)
probe_pid=
cleanup() {
    if [[ -n "$probe_pid" ]]; then
        kill "$probe_pid" 2>/dev/null || true
        wait "$probe_pid" 2>/dev/null || true
    fi
    # The prefix is this test's alone: its server, the desktop process, a dialog left open.
    if [[ -d "$prefix" ]] && command -v wineserver >/dev/null; then
        WINEPREFIX=$(realpath -m "$prefix") wineserver -k 2>/dev/null || true
    fi
    stop_private_display
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# The Windows path of the folder the answers name; this also creates the prefix if needed, so
# the dialog's wait below is not spent on that.
folder="$work/answers"
mkdir "$folder"
windows_folder=$("$wine_run" --prefix="$prefix" --bits="$bits" winepath -w "$folder" | tr -d '\r')
[[ "$windows_folder" == ?:\\* ]] || {
    echo "winepath gave no Windows path for $folder: '$windows_folder'" >&2
    exit 1
}

start_private_display "$work"

# Shows the dialog with a proposed name, answers it with KEYS..., and prints what the probe
# printed (its exit code on a last line); TEXT, when not empty, is typed first over the
# proposed name.
answer() {
    local text=$1 window status=0
    shift
    timeout $((patience * 2)) "$wine_run" --prefix="$prefix" "$probe" take.mp3 \
        >"$work/probe.out" 2>"$work/probe.err" &
    probe_pid=$!
    window=$(timeout "$patience" xdotool search --sync --onlyvisible --class "$window_class" |
        head -n 1) || true
    if [[ -z "$window" ]]; then
        echo "no dialog window appeared" >&2
    else
        # Without a window manager, keys reach only the window that has the input focus; the
        # dialog gives it to the name box.
        timeout "$patience" xdotool windowfocus --sync "$window"
        if [[ -n "$text" ]]; then
            timeout "$patience" xdotool key --clearmodifiers ctrl+a
            timeout "$patience" xdotool type --delay 20 "$text"
        fi
        timeout "$patience" xdotool key --clearmodifiers "$@"
    fi
    wait "$probe_pid" || status=$?
    probe_pid=
    tr -d '\r' <"$work/probe.out"
    echo "exit:$status"
}

# A name typed without an extension: the dialog adds the default one.
expected="chosen:$windows_folder\\song.mp3"
got=$(answer "$windows_folder\\song" Return)
if [[ "$got" != "$expected"$'\n'"exit:0" ]]; then
    cat "$work/probe.err" >&2
    fail "typed a name and pressed Return: expected '$expected' and exit 0, got '$got'"
fi

got=$(answer "" Escape)
if [[ "$got" != "cancelled"$'\n'"exit:1" ]]; then
    cat "$work/probe.err" >&2
    fail "pressed Escape: expected 'cancelled' and exit 1, got '$got'"
fi

# The dialog only names the file; nothing is written yet.
if [[ -n "$(ls -A "$folder")" ]]; then
    fail "the dialog left files behind: $(ls -A "$folder")"
fi

((failures == 0)) && echo "the dialog was answered as expected"
exit $((failures > 0))
