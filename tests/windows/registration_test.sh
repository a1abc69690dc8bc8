#!/usr/bin/env bash
# Registration of Tavrel.DLL on the real platform: `regsvr32` writes the registry script's keys
# and the type library's entries, `reg query` reads them back, `regsvr32 /u` removes them again.
#
#   registration_test.sh WINE_RUN PREFIX BITS DLL WORK_DIR
#
# WINE_RUN is tools/wine-run, PREFIX its Wine prefix, BITS the module's (32 or 64). WORK_DIR
# receives a copy of the module in a folder whose name holds a single quote. Exit 77: no Wine
# for those bits (skipped).
set -euo pipefail
(($# == 5)) || {
    echo "usage: $0 WINE_RUN PREFIX BITS DLL WORK_DIR" >&2
    exit 2
}
wine_run=$1 prefix=$2 bits=$3 dll=$4 work=$5

here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_common.sh"
readonly automation_marshaler='{00020424-0000-0000-C000-000000000046}'

skip_unless_wine "$wine_run" "$bits" 64

# A 32-bit module's class key lands in the 32-bit view of the class root; the ProgIDs, the
# type library and the interface are shared by both views. The 64-bit `reg` sees both.
if [[ $bits == 32 ]]; then
    class_key="HKCR\\Wow6432Node\\CLSID\\$clsid"
    other_view_key="HKCR\\CLSID\\$clsid"
else
    class_key="HKCR\\CLSID\\$clsid"
    other_view_key="HKCR\\Wow6432Node\\CLSID\\$clsid"
fi
typelib_key="HKCR\\TypeLib\\$libid\\1.0"

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

wine() { "$wine_run" --prefix="$prefix" --bits="$1" "${@:2}"; }
# regsvr32 of the module's bitness, silent (no message box), on a Windows path.
regsvr32() { wine "$bits" regsvr32 /s "$@"; }
windows_path() { wine 64 winepath -w "$1" | tr -d '\r'; }
short_path() { wine 64 winepath -s "$1" | tr -d '\r'; }

key_exists() { wine 64 reg query "$1" >/dev/null 2>&1; }

# The REG_SZ value NAME ("" for the default value) of KEY; fails when there is none.
value_of() {
    local key=$1 name=$2 out
    if [[ -z $name ]]; then
        out=$(wine 64 reg query "$key" /ve 2>/dev/null) || return 1
        name='(Default)'
    else
        out=$(wine 64 reg query "$key" /v "$name" 2>/dev/null) || return 1
    fi
    # Lines "    NAME    REG_SZ    VALUE"; the value may hold blanks.
    printf '%s\n' "$out" | tr -d '\r' | awk -v lead="    $name    REG_SZ    " '
        index($0, lead) == 1 { print substr($0, length(lead) + 1); found = 1 }
        END { exit !found }'
}

expect_value() {
    local key=$1 name=$2 expected=$3 actual
    if ! actual=$(value_of "$key" "$name"); then
        fail "$key ${name:-(Default)}: no string value, expected '$expected'"
    elif [[ "$actual" != "$expected" ]]; then
        fail "$key ${name:-(Default)}: '$actual', expected '$expected'"
    fi
}

expect_key() { key_exists "$1" || fail "key $1 is missing"; }
expect_no_key() { ! key_exists "$1" || fail "key $1 is still there"; }

expect_exit() {
    local expected=$1 status=0
    shift
    "$@" || status=$?
    ((status == expected)) || fail "$* exited with $status, expected $expected"
}

# Every key and value of the registry script and of the type library's registration, for the
# module at the Windows path $1.
expect_registered() {
    local module=$1 folder=${1%\\*}\\
    expect_value 'HKCR\Tavrel.Record.1' '' 'Record Class'
    expect_value 'HKCR\Tavrel.Record.1\CLSID' '' "$clsid"
    expect_value 'HKCR\Tavrel.Record' '' 'Record Class'
    expect_value 'HKCR\Tavrel.Record\CLSID' '' "$clsid"
    expect_value 'HKCR\Tavrel.Record\CurVer' '' 'Tavrel.Record.1'
    expect_value "$class_key" '' 'Record Class'
    expect_value "$class_key\\ProgID" '' 'Tavrel.Record.1'
    expect_value "$class_key\\VersionIndependentProgID" '' 'Tavrel.Record'
    expect_key "$class_key\\Programmable"
    expect_value "$class_key\\InprocServer32" '' "$(short_path "$module")"
    expect_value "$class_key\\InprocServer32" ThreadingModel Apartment
    expect_value "$class_key\\TypeLib" '' "$libid"
    expect_no_key "$other_view_key"

    expect_value "$typelib_key" '' 'Tavrel 1.0 Type Library'
    expect_value "$typelib_key\\0\\win$bits" '' "$module"
    expect_value "$typelib_key\\HELPDIR" '' "$folder"
    expect_value "HKCR\\Interface\\$iid" '' IRecord
    expect_value "HKCR\\Interface\\$iid\\ProxyStubClsid32" '' "$automation_marshaler"
    expect_value "HKCR\\Interface\\$iid\\TypeLib" '' "$libid"
}

expect_unregistered() {
    expect_no_key 'HKCR\Tavrel.Record.1'
    expect_no_key 'HKCR\Tavrel.Record'
    expect_no_key "$class_key"
    expect_no_key "HKCR\\TypeLib\\$libid"
    expect_no_key "HKCR\\Interface\\$iid"
    # NoRemove: the class root stays.
    expect_key "${class_key%\\*}"
}

module=$(windows_path "$dll")

echo "--- unregistering what an earlier run may have left, then nothing registered"
regsvr32 /u "$module" || true
expect_exit 0 regsvr32 /u "$module"
expect_unregistered

echo "--- registering $module"
expect_exit 0 regsvr32 "$module"
expect_registered "$module"

echo "--- registering a copy in a folder whose name holds a single quote"
quoted_dir="$work/it's"
rm -rf "$work" && mkdir -p "$quoted_dir"
cp "$dll" "$quoted_dir/"
quoted_module=$(windows_path "$quoted_dir/$(basename "$dll")")
expect_exit 0 regsvr32 "$quoted_module"
expect_registered "$quoted_module"
case "$(value_of "$class_key\\InprocServer32" '' || true)" in
    *"\\it's\\"*) ;;
    *) fail "InprocServer32 lost the quote of $quoted_module" ;;
esac

echo "--- unregistering, twice"
expect_exit 0 regsvr32 /u "$quoted_module"
expect_unregistered
expect_exit 0 regsvr32 /u "$quoted_module"
expect_unregistered

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "registration checks passed"
