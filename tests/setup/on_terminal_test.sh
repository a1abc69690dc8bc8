#!/usr/bin/env bash
# .ci/on-terminal answers a prompt wherever it stands in the output it has not answered yet:
# alone, followed at once by what another process wrote, or asked twice.
#
#   on_terminal_test.sh PYTHON ON-TERMINAL
set -uo pipefail
(($# == 2)) || {
    echo "usage: $0 PYTHON ON-TERMINAL" >&2
    exit 2
}
python=$1 on_terminal=$2

failures=0
# Each case: a name, then the shell text that prompts on the terminal and echoes what it read.
cases=(
    "alone@printf 'Name [a]: ' >/dev/tty; read -r x </dev/tty; echo \"got <\$x>\""
    "followed@printf 'Name [a]: later words\n' >/dev/tty; read -r x </dev/tty; echo \"got <\$x>\""
    "twice@for i in 1 2; do printf 'Name [a]: ' >/dev/tty; read -r x </dev/tty; echo \"got <\$x>\"; done"
)
expected=(1 1 2)
for i in "${!cases[@]}"; do
    IFS='@' read -r name script <<<"${cases[$i]}"
    output=$("$python" "$on_terminal" --timeout 20 --answer 'Name \[[^]]*\]:=typed' -- \
        bash -c "$script" | tr -d '\r')
    status=$?
    count=$(grep -c '^got <typed>$' <<<"$output" || true)
    if ((status != 0 || count != expected[i])); then
        echo "FAILED $name: exit status $status, $count answers of ${expected[i]}: $output" >&2
        failures=$((failures + 1))
    fi
done
((failures == 0)) && echo "every prompt was answered once"
exit $((failures > 0))
