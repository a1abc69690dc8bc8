#!/usr/bin/env bash
# Runs a command while listening to the private sound server's output (the monitor of its
# default sink), then checks what was heard: the stretches of tone, in order, each as long as
# expected within a tolerance. The sound server's environment (PULSE_SERVER, ...) must be set.
#
#   listen_test.sh "SECONDS..." COMMAND [ARGUMENTS...]
#
# "1.0" expects one stretch of about a second; "0.4 0.6" a stretch, a pause, another stretch.
# The command must also exit with 0.
set -euo pipefail
(($# >= 2)) || {
    echo "usage: $0 \"SECONDS...\" COMMAND [ARGUMENTS...]" >&2
    exit 2
}
read -r -a expected <<<"$1"
shift

readonly rate=32000
readonly window=640            # samples: 20 ms
readonly tone_level=2000       # RMS of a window with tone (the test tone's is ~11600)
readonly longest_dropout=5     # windows of silence that do not end a stretch
readonly tolerance=0.25        # seconds

[[ -n "${PULSE_SERVER:-}" ]] || {
    echo "no sound server: PULSE_SERVER is not set" >&2
    exit 1
}
heard=$(mktemp --suffix=.raw)
listener=
cleanup() {
    if [[ -n "$listener" ]]; then
        kill "$listener" 2>/dev/null || true
        wait "$listener" 2>/dev/null || true
    fi
    rm -f "$heard"
}
trap cleanup EXIT

parec --raw --device=testsink.monitor --format=s16le --rate=$rate --channels=1 \
    --latency-msec=20 >"$heard" &
listener=$!
sleep 0.2

status=0
"$@" || status=$?
sleep 0.3
kill "$listener" 2>/dev/null || true
wait "$listener" 2>/dev/null || true
listener=

# Stretches of tone in seconds, one per line.
mapfile -t stretches < <(od -An -v -td2 -w2 "$heard" | awk -v window=$window \
    -v level=$tone_level -v dropout=$longest_dropout -v rate=$rate '
    function close_stretch() {
        if (length_ > 0) printf "%.2f\n", length_ * window / rate
        length_ = 0
    }
    {
        sum += $1 * $1
        if (++n < window) next
        tone = sqrt(sum / window) > level
        sum = 0; n = 0
        if (tone) { length_ += quiet + 1; quiet = 0 }
        else if (length_ > 0 && ++quiet > dropout) { close_stretch(); quiet = 0 }
    }
    END { close_stretch() }')

echo "heard: ${stretches[*]:-nothing} (expected about: ${expected[*]})"
failed=0
if ((status != 0)); then
    echo "FAILED: the command exited with $status" >&2
    failed=1
fi
if ((${#stretches[@]} != ${#expected[@]})); then
    echo "FAILED: ${#stretches[@]} stretch(es) of tone, expected ${#expected[@]}" >&2
    failed=1
else
    for i in "${!expected[@]}"; do
        if ! awk -v a="${stretches[i]}" -v e="${expected[i]}" -v t=$tolerance \
            'BEGIN { exit !(a >= e - t && a <= e + t) }'; then
            echo "FAILED: stretch $((i + 1)) lasted ${stretches[i]} s, expected ${expected[i]} s" >&2
            failed=1
        fi
    done
fi
exit "$failed"
