#!/usr/bin/env bash
# The Windows user's archive on its own: unpacked into a fresh folder and a fresh Wine prefix,
# each bitness registered per user from the unpacked folder, the examples run (the recording
# heard on the private sound server's output, the MP3 written through the real Save dialog on
# a private X server and checked), then unregistered.
#
#   package_test.sh ZIP WORK-DIR
#
# WORK-DIR is emptied first. Under Wine 8 the class root does not show the current user's
# classes, so there the module is registered machine-wide as well for the examples to create
# it (and both registrations are removed again). A bitness without Wine is reported skipped.
set -euo pipefail
(($# == 2)) || {
    echo "usage: $0 ZIP WORK-DIR" >&2
    exit 2
}
zip=$(realpath "$1")
work=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
here="$top/tests/windows"
wine_run="$top/tools/wine-run"
readonly patience=60
readonly window_class='^cscript[.]exe$'
source "$here/private_display.sh"

for program in unzip Xvfb xdotool timeout mpg123 parec python3; do
    command -v "$program" >/dev/null || {
        echo "package_test: $program is not installed" >&2
        exit 1
    }
done

rm -rf "$work"
mkdir -p "$work/out"
work=$(cd "$work" && pwd)
prefix="$work/wine-prefix"
sound_started=
registrations=()
wine() { "$wine_run" --prefix="$prefix" --bits="$bits" "$@"; }
cleanup() {
    local entry
    for entry in "${registrations[@]}"; do
        read -r bits mode module <<<"$entry"
        if [[ $mode == user ]]; then
            wine regsvr32 /s /u /n /i:user "$module" || true
        else
            wine regsvr32 /s /u "$module" || true
        fi
    done
    if [[ -d "$prefix" ]] && command -v wineserver >/dev/null; then
        WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    fi
    # A prefix takes over a gigabyte; the unpacked archive and the logs stay.
    rm -rf "$prefix"
    stop_private_display
    [[ -n "$sound_started" ]] && "$top/tools/sound-server" stop "$work/sound" >/dev/null || true
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

(cd "$work" && unzip -q "$zip")
root=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'Tavrel-*-windows')
[[ -n "$root" ]] || {
    echo "package_test: the archive has no Tavrel-*-windows folder" >&2
    exit 1
}
for file in x64/Tavrel.DLL x64/lame_enc.dll x86/Tavrel.DLL x86/lame_enc.dll README.txt \
    NOTICE.txt LAME/COPYING.txt examples/record_and_play.vbs examples/record_and_save_mp3.vbs; do
    [[ -f "$root/$file" ]] || fail "the archive lacks $file"
done
compgen -G "$root/LAME/source/lame_*.dsc" >/dev/null || fail "the archive lacks LAME's source package"

# The sound server before any Wine process: Wine sees the devices there were when it began.
eval "$("$top/tools/sound-server" start "$work/sound" --tone-input)"
sound_started=1
start_private_display "$work"

ran=()
for bits in 64 32; do
    folder=x64
    [[ $bits == 32 ]] && folder=x86
    if ! "$wine_run" --loader="$bits" >/dev/null; then
        ran+=("$folder: skipped (no ${bits}-bit Wine)")
        continue
    fi
    echo "--- $folder"
    module=$(wine winepath -w "$root/$folder/Tavrel.DLL" | tr -d '\r')
    status=0
    wine regsvr32 /s /n /i:user "$module" || status=$?
    registrations+=("$bits user $module")
    ((status == 0)) || fail "$folder: regsvr32 /n /i:user exited with $status"
    wine reg query 'HKCU\Software\Classes\Tavrel.Record\CLSID' >/dev/null 2>&1 ||
        fail "$folder: the per-user registration wrote no ProgID"
    how="per user"
    if ! wine reg query 'HKCR\Tavrel.Record' >/dev/null 2>&1; then
        wine regsvr32 /s "$module" || fail "$folder: regsvr32 exited with $?"
        registrations+=("$bits machine $module")
        how="per user, and machine-wide for Wine's class root"
    fi

    # A new prefix finishes setting up its sound on the first device open: one short
    # recording first.
    printf '%s\r\n' 'Set r = CreateObject("Tavrel.Record")' 'r.StartRecord "warm-up"' \
        'd = Timer + 0.3' 'Do While Timer < d And Timer > d - 2' 'Loop' 'r.StopRecord' \
        >"$work/warm_up.vbs"
    (cd "$work" && wine cscript //nologo warm_up.vbs) >/dev/null 2>&1 || true

    (cd "$root/examples" &&
        "$here/listen_test.sh" 2.0 "$wine_run" --prefix="$prefix" --bits="$bits" \
            cscript //nologo record_and_play.vbs) || fail "$folder: record_and_play.vbs"

    out=$(wine winepath -w "$work/out" | tr -d '\r')
    rm -f "$work/out/tone.mp3"
    (cd "$root/examples" && exec timeout $((patience * 2)) "$wine_run" --prefix="$prefix" \
        --bits="$bits" cscript //nologo record_and_save_mp3.vbs) >"$work/save.out" 2>&1 &
    script=$!
    answer_save_dialog "$window_class" "$out\\tone.mp3" || true
    status=0
    wait "$script" || status=$?
    tr -d '\r' <"$work/save.out"
    ms=$(tr -d '\r' <"$work/save.out" | sed -n 's/^recorded \([0-9]*\) ms$/\1/p')
    if ((status != 0)) || ! grep -q '^saved' "$work/save.out"; then
        fail "$folder: record_and_save_mp3.vbs exited with $status before it saved"
    elif [[ ! -f "$work/out/tone.mp3" || -z "$ms" ]]; then
        fail "$folder: no MP3 file, or no recorded length"
    else
        python3 "$here/check_mp3.py" "$work/out/tone.mp3" \
            --seconds "$(awk "BEGIN { print $ms / 1000 }")" --slack 0.1 --frequency 440 ||
            fail "$folder: the MP3 file is not as expected"
    fi

    for entry in "${registrations[@]}"; do
        read -r _ mode registered <<<"$entry"
        if [[ $mode == user ]]; then
            wine regsvr32 /s /u /n /i:user "$registered" || fail "$folder: regsvr32 /u /n /i:user"
        else
            wine regsvr32 /s /u "$registered" || fail "$folder: regsvr32 /u"
        fi
    done
    registrations=()
    ! wine reg query 'HKCU\Software\Classes\Tavrel.Record' >/dev/null 2>&1 ||
        fail "$folder: the per-user ProgID is still there after unregistering"
    ran+=("$folder: registered $how, examples run, unregistered")
done

for line in "${ran[@]}"; do
    echo "$line"
done
((failures == 0)) && echo "the archive works on its own"
exit $((failures > 0))
