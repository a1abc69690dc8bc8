#!/usr/bin/env bash
# SaveRecord end to end with the real encoder library: the module and lame_enc.dll side by side
# in a folder, registered in a Wine prefix of this test's own; the script host runs
# save_example.vbs (two seconds of the sound server's 440 Hz tone input), the real Save dialog
# on a private X server is answered through xdotool, and the MP3 file is checked by
# check_mp3.py. After SaveRecord has returned no window of the process may be left open.
#
#   save_mp3_test.sh WINE_RUN PREFIX BITS DLL LAME_DLL SCRIPTS_DIR CHECK_MP3
#
# Exit 77 (skipped): no Xvfb, xdotool or Wine for those bits.
set -euo pipefail
(($# == 7)) || {
    echo "usage: $0 WINE_RUN PREFIX BITS DLL LAME_DLL SCRIPTS_DIR CHECK_MP3" >&2
    exit 2
}
wine_run=$1 prefix=$2 bits=$3 dll=$4 lame_dll=$5 scripts=$6 check_mp3=$7
here=$(cd "$(dirname "$0")" && pwd)
readonly patience=60
readonly window_class='^cscript[.]exe$'
source "$here/private_display.sh"
source "$here/test_common.sh"

skip_unless_programs Xvfb xdotool timeout mpg123 python3
skip_unless_wine "$wine_run" "$bits"

work=$(mktemp -d)
script_pid=
registered=
wine() { "$wine_run" --prefix="$prefix" --bits="$bits" "$@"; }
cleanup() {
    if [[ -n "$script_pid" ]]; then
        kill "$script_pid" 2>/dev/null || true
        wait "$script_pid" 2>/dev/null || true
    fi
    [[ -n "$registered" ]] && wine regsvr32 /u /s "$work/module/Tavrel.DLL" || true
    # The prefix is this test's alone: its server, the desktop process, a window left open.
    if [[ -d "$prefix" ]] && command -v wineserver >/dev/null; then
        WINEPREFIX=$(realpath -m "$prefix") wineserver -k 2>/dev/null || true
    fi
    stop_private_display
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/module" "$work/out"
cp "$dll" "$work/module/Tavrel.DLL"
cp "$lame_dll" "$work/module/lame_enc.dll"
start_private_display "$work"
out=$(wine winepath -w "$work/out" | tr -d '\r')
[[ "$out" == ?:\\* ]] || {
    echo "winepath gave no Windows path for $work/out: '$out'" >&2
    exit 1
}
wine regsvr32 /s "$work/module/Tavrel.DLL" || {
    echo "FAILED: regsvr32 $work/module/Tavrel.DLL" >&2
    exit 1
}
registered=1

# A new prefix finishes setting up its sound on the first device open; one short recording
# first, so that the clip below is not the one that meets it.
printf '%s\r\n' 'Set r = CreateObject("Tavrel.Record")' 'r.StartRecord "warm-up"' \
    'd = Timer + 0.3' 'Do While Timer < d And Timer > d - 2' 'Loop' 'r.StopRecord' \
    >"$work/warm_up.vbs"
(cd "$work" && wine cscript //nologo warm_up.vbs) >/dev/null 2>&1 || true

(cd "$scripts" && exec timeout $((patience * 2)) "$wine_run" --prefix="$prefix" --bits="$bits" \
    cscript //nologo save_example.vbs) >"$work/script.out" 2>"$work/script.err" &
script_pid=$!
answer_save_dialog "$window_class" "$out\\tone.mp3" || true

# "saved" comes once SaveRecord has returned; the script then waits a second before it ends.
for ((tenths = 0; tenths < patience * 10; tenths++)); do
    grep -q '^saved' "$work/script.out" && break
    kill -0 "$script_pid" 2>/dev/null || break
    sleep 0.1
done
left_open=$(visible_windows "$window_class")
status=0
wait "$script_pid" || status=$?
script_pid=
tr -d '\r' <"$work/script.out"

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
if ((status != 0)) || ! grep -q '^saved' "$work/script.out"; then
    cat "$work/script.err" >&2
    fail "save_example.vbs exited with $status before it saved"
fi
[[ -z "$left_open" ]] || fail "windows left open after SaveRecord returned: $left_open"
ms=$(tr -d '\r' <"$work/script.out" | sed -n 's/^recorded \([0-9]*\) ms$/\1/p')
if [[ ! -f "$work/out/tone.mp3" ]]; then
    fail "no MP3 file was written"
elif [[ -z "$ms" ]]; then
    fail "the script did not say how long it recorded"
else
    # The clip starts and ends within a device period (~20 ms) of the script's clock readings.
    python3 "$check_mp3" "$work/out/tone.mp3" --seconds "$(awk "BEGIN { print $ms / 1000 }")" \
        --slack 0.1 --frequency 440 --summary || fail "the MP3 file is not as expected"
fi
((failures == 0)) && echo "SaveRecord wrote the tone through the real encoder library"
exit $((failures > 0))
