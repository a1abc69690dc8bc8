# Sourced by the shell tests of the Windows builds: the module's identifiers and the checks that
# turn a missing prerequisite into a skip (exit 77).

readonly clsid='{08900676-8FC6-4038-B328-299025EF4773}'
readonly libid='{F2634ADF-27B1-4925-9855-68BD55F63BA0}'
readonly iid='{991A89C6-295D-4848-80B6-154A316EEAC1}'

# skip_unless_programs PROGRAM...: exit 77 when one is not installed.
skip_unless_programs() {
    local program
    for program in "$@"; do
        command -v "$program" >/dev/null || {
            echo "$program is not installed: skipped"
            exit 77
        }
    done
}

# skip_unless_wine WINE_RUN BITS...: exit 77 when Wine cannot run programs of one of the BITS.
skip_unless_wine() {
    local wine_run=$1 bits
    shift
    for bits in "$@"; do
        "$wine_run" --loader="$bits" >/dev/null || {
            echo "no ${bits}-bit Wine: skipped"
            exit 77
        }
    done
}
