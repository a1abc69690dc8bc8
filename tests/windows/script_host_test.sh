#!/usr/bin/env bash
# A script run by the platform's script host against the registered module: registers the
# module with regsvr32, runs `cscript //nologo SCRIPT` from the current folder (cscript takes no
# Unix path), then unregisters it. The script must exit with 0 (Wine's cscript reports script
# errors only through WScript.Quit), print the line TEXT when one is given, and, with --heard,
# be heard on the sound server's output as listen_test.sh describes.
#
#   script_host_test.sh WINE_RUN PREFIX BITS DLL [--heard "SECONDS..."] [--output TEXT]
#                       SCRIPT [SCRIPT ARGUMENTS...]
set -euo pipefail
usage() {
    echo "usage: $0 WINE_RUN PREFIX BITS DLL [--heard \"SECONDS...\"] [--output TEXT] SCRIPT [ARGS...]" >&2
    exit 2
}
(($# >= 5)) || usage
wine_run=$1 prefix=$2 bits=$3 dll=$4
shift 4
heard= output=
while [[ "${1:-}" == --* ]]; do
    (($# >= 2)) || usage
    case "$1" in
        --heard) heard=$2 ;;
        --output) output=$2 ;;
        *) usage ;;
    esac
    shift 2
done
(($# >= 1)) || usage
here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_common.sh"

skip_unless_wine "$wine_run" "$bits"
wine() { "$wine_run" --prefix="$prefix" --bits="$bits" "$@"; }

wine regsvr32 /s "$dll" || {
    echo "FAILED: regsvr32 $dll" >&2
    exit 1
}
run=(wine cscript //nologo "$@")
if [[ -n $heard ]]; then
    run=("$here/listen_test.sh" "$heard" "$wine_run" --prefix="$prefix" --bits="$bits"
         cscript //nologo "$@")
fi
log=$(mktemp)
status=0
"${run[@]}" 2>&1 | tee "$log" || status=$?
wine regsvr32 /u /s "$dll" || true

if ((status != 0)); then
    echo "FAILED: $* (exit code $status)" >&2
elif [[ -n $output ]] && ! tr -d '\r' <"$log" | grep -qxF -- "$output"; then
    echo "FAILED: $* did not print: $output" >&2
    status=1
fi
rm -f "$log"
exit "$status"
