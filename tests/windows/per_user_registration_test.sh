#!/usr/bin/env bash
# Registration for the current user: `regsvr32 /n /i:user` (DllInstall) writes the class, the
# ProgIDs and the type library under HKCU\Software\Classes and nothing under the machine's class
# root; `regsvr32 /u /n /i:user` leaves the user's classes as they were before.
#
#   per_user_registration_test.sh WINE_RUN PREFIX BITS DLL registry|create
#
# "registry" checks the keys; "create" has a script create the object by ProgID from the
# per-user registration (exit 77, skipped, where the platform's class root does not show the
# current user's classes, as under Wine 8). Exit 77 also when there is no Wine for those bits.
set -euo pipefail
(($# == 5)) || {
    echo "usage: $0 WINE_RUN PREFIX BITS DLL registry|create" >&2
    exit 2
}
wine_run=$1 prefix=$2 bits=$3 dll=$4 mode=$5
[[ $mode == registry || $mode == create ]] || {
    echo "unknown mode $mode" >&2
    exit 2
}

here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_common.sh"
readonly user='HKCU\Software\Classes'
readonly machine='HKLM\Software\Classes'

skip_unless_wine "$wine_run" "$bits" 64

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
wine() { "$wine_run" --prefix="$prefix" --bits="$1" "${@:2}"; }
regsvr32() { wine "$bits" regsvr32 /s "$@"; }
key_exists() { wine 64 reg query "$1" >/dev/null 2>&1; }
expect_key() { key_exists "$1" || fail "key $1 is missing"; }
expect_no_key() { ! key_exists "$1" || fail "key $1 is there"; }
# Everything under the user's class root, for a comparison before and after.
user_classes() { wine 64 reg query "$user" /s 2>/dev/null | tr -d '\r' || true; }
default_value() {
    wine 64 reg query "$1" /ve 2>/dev/null | tr -d '\r' |
        sed -n 's/^    (Default)    REG_SZ    //p'
}

work=$(mktemp -d)
module=
cleanup() {
    [[ -n "$module" ]] && regsvr32 /u /n /i:user "$module" || true
    rm -rf "$work"
}
trap cleanup EXIT

module=$(wine 64 winepath -w "$dll" | tr -d '\r')
# Whatever an earlier run may have left, per user and per machine.
regsvr32 /u /n /i:user "$module" || true
regsvr32 /u "$module" || true
before=$(user_classes)

if [[ $mode == create ]]; then
    expect_status=0
    regsvr32 /n /i:user "$module" || fail "regsvr32 /n /i:user exited with $?"
    if ! key_exists 'HKCR\Tavrel.Record'; then
        echo "the class root does not show the current user's classes on this platform: skipped"
        exit 77
    fi
    printf '%s\r\n' 'On Error Resume Next' 'Set r = CreateObject("Tavrel.Record")' \
        'If Err.Number <> 0 Then WScript.Quit 3' 'r.StopRecord' \
        'If Err.Number <> 0 Then WScript.Quit 4' 'WScript.Echo "created"' >"$work/create.vbs"
    (cd "$work" && wine "$bits" cscript //nologo create.vbs) || expect_status=$?
    ((expect_status == 0)) || fail "create.vbs exited with $expect_status"
    regsvr32 /u /n /i:user "$module" || fail "regsvr32 /u /n /i:user exited with $?"
    ((failures == 0)) && echo "created by ProgID from the per-user registration"
    exit $((failures > 0))
fi

echo "--- an unknown DllInstall command line is refused and writes nothing"
status=0
regsvr32 /n /i:everyone "$module" || status=$?
((status != 0)) || fail "regsvr32 /n /i:everyone succeeded"
[[ "$(user_classes)" == "$before" ]] || fail "a refused registration changed the user's classes"

echo "--- registering $module for the current user"
status=0
regsvr32 /n /i:user "$module" || status=$?
((status == 0)) || fail "regsvr32 /n /i:user exited with $status"
[[ "$(default_value "$user\\Tavrel.Record\\CurVer")" == Tavrel.Record.1 ]] ||
    fail "$user\\Tavrel.Record\\CurVer is not Tavrel.Record.1"
expect_key "$user\\Tavrel.Record.1\\CLSID"
# A 32-bit module's class key may land in the 32-bit view of the user's class root.
class_key=
for candidate in "$user\\CLSID\\$clsid" "$user\\Wow6432Node\\CLSID\\$clsid"; do
    key_exists "$candidate\\InprocServer32" && class_key=$candidate
done
if [[ -z "$class_key" ]]; then
    fail "no class key with InprocServer32 under $user"
else
    server=$(default_value "$class_key\\InprocServer32")
    [[ "$(wine 64 winepath -u "$server" | tr -d '\r')" -ef "$dll" ]] ||
        fail "InprocServer32 is '$server', not the module"
fi
[[ "$(default_value "$user\\TypeLib\\$libid\\1.0\\0\\win$bits")" == "$module" ]] ||
    fail "the type library is not registered per user for win$bits"
expect_key "$user\\Interface\\$iid\\TypeLib"
machine_keys=("$machine\\Tavrel.Record" "$machine\\Tavrel.Record.1" "$machine\\CLSID\\$clsid"
    "$machine\\Wow6432Node\\CLSID\\$clsid" "$machine\\TypeLib\\$libid")
# Wine's type library registration in a 32-bit process also writes the interface's key into the
# 64-bit view of the machine's class root, past any redirection of the class root (its
# unregistration removes it again); a 64-bit module's must stay out of it.
[[ $bits == 64 ]] && machine_keys+=("$machine\\Interface\\$iid")
for key in "${machine_keys[@]}"; do
    expect_no_key "$key"
done

echo "--- unregistering for the current user, twice"
for round in 1 2; do
    status=0
    regsvr32 /u /n /i:user "$module" || status=$?
    ((status == 0)) || fail "regsvr32 /u /n /i:user (round $round) exited with $status"
done
for key in "${machine_keys[@]}" "$machine\\Interface\\$iid"; do
    expect_no_key "$key"
done
after=$(user_classes)
if [[ "$after" != "$before" ]]; then
    fail "the user's classes differ from before the registration:"
    diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") >&2 || true
fi
module=

((failures == 0)) && echo "per-user registration checks passed"
exit $((failures > 0))
