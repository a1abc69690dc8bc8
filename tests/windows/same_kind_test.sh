#!/usr/bin/env bash
# One kind of file on both platforms: the same 16-bit samples encoded with the export's record,
# and with records other programs give such a library, by the Windows encoder library
# (lame_enc.dll, under Wine) and by the Linux binding (natively) give files with the same tag
# kind, the same frame count and the same bitrate in every frame.
# Whether the audio frames are byte for byte the same is reported, not required.
#
#   same_kind_test.sh WINE_RUN PREFIX BITS WIN_ENCODE LAME_DLL NATIVE_ENCODE NATIVE_LIBRARY
#                     CHECK_MP3
#
# Exit 77 (skipped): no Wine for those bits, or no native build of the encoder (NATIVE_ENCODE
# and NATIVE_LIBRARY come from the native build, which CI makes first).
set -euo pipefail
(($# == 8)) || {
    echo "usage: $0 WINE_RUN PREFIX BITS WIN_ENCODE LAME_DLL NATIVE_ENCODE NATIVE_LIBRARY CHECK_MP3" >&2
    exit 2
}
wine_run=$1 prefix=$2 bits=$3 win_encode=$4 lame_dll=$5 native_encode=$6 native_library=$7
check_mp3=$8

here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_common.sh"
skip_unless_wine "$wine_run" "$bits"
if [[ ! -x "$native_encode" || ! -f "$native_library" ]]; then
    echo "no native build of the encoder ($native_encode, $native_library): skipped"
    exit 77
fi
skip_unless_programs sox python3 mpg123

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# A tone, a chirp and noise (the same noise on every run: -R): material on which a VBR encoder
# varies its frames.
sox -R -n -r 32000 -c 1 -b 16 -e signed-integer -t raw "$work/samples.raw" \
    synth 1.5 sine 440 : synth 1.5 sine 200-4000 : synth 1 whitenoise vol 0.3
cp "$lame_dll" "$work/lame_enc.dll"
windows_path() { "$wine_run" --prefix="$prefix" --bits="$bits" winepath -w "$1" | tr -d '\r'; }
dll=$(windows_path "$work/lame_enc.dll")

# The export's record first, then records other programs give such a library: the presets that
# set everything, the ABR and CBR presets, and records without a preset (MPEG-1 32 kHz mono
# throughout, which check_mp3.py reads).
records=(
    "the export's record|"
    "CBR preset, 192 kbit/s|nPreset=12 dwBitrate=192"
    "ABR preset, 160 kbit/s|nPreset=11 dwVbrAbr_bps=160000"
    "preset standard|nPreset=6"
    "no preset, CBR 96 kbit/s|nPreset=-1 dwBitrate=96"
    "no preset, new VBR method, quality 4, 96 to 192 kbit/s|nPreset=-1 bEnableVBR=1 nVbrMethod=2 nVBRQuality=4 dwBitrate=96 dwMaxBitrate=192"
    "no preset, ABR 112 kbit/s|nPreset=-1 bEnableVBR=1 nVbrMethod=4 dwVbrAbr_bps=112000 dwBitrate=32"
)
failures=0
for entry in "${records[@]}"; do
    name=${entry%%|*}
    read -r -a fields <<<"${entry#*|}"
    echo "--- $name"
    rm -f "$work/linux.mp3" "$work/windows.mp3"
    "$native_encode" "$native_library" "$work/samples.raw" "$work/linux.mp3" "${fields[@]}" || {
        echo "FAILED: $name: encoding with the Linux binding failed" >&2
        failures=$((failures + 1))
        continue
    }
    status=0
    "$wine_run" --prefix="$prefix" "$win_encode" "$dll" "$(windows_path "$work/samples.raw")" \
        "$(windows_path "$work/windows.mp3")" "${fields[@]}" </dev/null 2>&1 || status=$?
    if ((status != 0)); then
        echo "FAILED: $name: encoding with lame_enc.dll exited with $status" >&2
        failures=$((failures + 1))
        continue
    fi
    linux=$(python3 "$check_mp3" --summary "$work/linux.mp3") || true
    windows=$(python3 "$check_mp3" --summary "$work/windows.mp3") || true
    echo "linux:   ${linux:0:100}..."
    echo "windows: ${windows:0:100}..."
    if [[ -z "$linux" || "$linux" != "$windows" ]]; then
        echo "FAILED: $name: the two files differ in tag kind, frame count or frame bitrates" >&2
        diff <(tr ',' '\n' <<<"$linux") <(tr ',' '\n' <<<"$windows") | head -20 >&2 || true
        failures=$((failures + 1))
        continue
    fi
    # The audio frames after the tag frame; the tags differ in the encoder's own fields.
    python3 - "$work/linux.mp3" "$work/windows.mp3" <<'PYTHON'
import sys
def frames(path):
    data = open(path, "rb").read()
    kbps = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
    pos, out = 0, []
    while pos + 4 <= len(data):
        length = 144000 * kbps[(data[pos + 2] >> 4) & 15] // 32000 + ((data[pos + 2] >> 1) & 1)
        out.append(data[pos:pos + length])
        pos += length
    return out[1:]
a, b = frames(sys.argv[1]), frames(sys.argv[2])
same = sum(1 for x, y in zip(a, b) if x == y)
print(f"audio frames byte for byte the same: {same} of {len(a)}")
PYTHON
done
((failures == 0)) || exit 1
echo "the same kind of file on both platforms for every record"
