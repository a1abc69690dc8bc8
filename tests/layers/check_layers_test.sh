#!/usr/bin/env bash
# tools/check-layers on small trees, one include each: what it must refuse and what it lets pass.
# Usage: check_layers_test.sh PYTHON CHECK-LAYERS WORK-DIR
set -uo pipefail
python=$1 check=$2 work=$3
failures=0

# expect pass|fail FILE LINE: a tree of a few headers, one per layer, and FILE holding LINE.
expect() {
    local outcome=$1 file=$2 line=$3 tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree"/{platform/include,com/posix,audio/include,audio/pulse,export/dialog/include}
    mkdir -p "$tree"/{export/encoder/include,component/include,interface,tests}
    mkdir -p "$tree"/{programs/script_host,programs/regsvr}
    echo '#pragma once' >"$tree/platform/include/seam.h"
    echo '#pragma once' >"$tree/com/posix/com_base.h"
    echo '#pragma once' >"$tree/audio/include/engine.h"
    echo '#pragma once' >"$tree/audio/pulse/pulse_stream.h"
    echo '#pragma once' >"$tree/export/dialog/include/dialog.h"
    echo '#pragma once' >"$tree/export/encoder/include/encoder.h"
    echo '#pragma once' >"$tree/component/include/record.h"
    echo '#pragma once' >"$tree/interface/resource.h"
    echo '#pragma once' >"$tree/programs/script_host/script_value.h"
    echo '#pragma once' >"$tree/tests/helper.h"
    mkdir -p "$(dirname "$tree/$file")"
    printf '%s\n' "$line" >>"$tree/$file"
    local status=0
    "$python" "$check" --root "$tree" >"$work/out.log" 2>&1 || status=$?
    if [[ ($outcome == pass && $status -ne 0) || ($outcome == fail && $status -ne 1) ]]; then
        echo "FAILED: $file with '$line': expected $outcome, exit $status:"
        cat "$work/out.log"
        failures=$((failures + 1))
    fi
}

# Down, within a layer, beside the file, and from the folders that may include anything.
expect pass component/record.cpp '#include "engine.h"'
expect pass component/record.cpp '#include "com_base.h"'
expect pass component/record.cpp '#include "resource.h"'
expect pass component/record.cpp '#include "tavrel_idl.h"'
expect pass server/module.cpp '#include "record.h"'
expect pass audio/pulse/pulse.cpp '#include "engine.h"'
expect pass audio/pulse/pulse.cpp '#include "pulse_stream.h"'
expect pass export/encoder/save.cpp '#include "dialog.h"'
expect pass com/posix/bstr.cpp '#include "seam.h"'
expect pass tests/record_test.cpp '#include "record.h"'
expect pass programs/script_host/host.cpp '#include "com_base.h"'
expect pass programs/script_host/host.cpp '#include "script_value.h"'
expect pass audio/engine.cpp '#include <vector>'
# Up a layer, across to a sibling, into a backend, from the dialog into the encoder.
expect fail audio/engine.cpp '#include "record.h"'
expect fail platform/seam.cpp '#include "engine.h"'
expect fail audio/engine.cpp '#include "com_base.h"'
expect fail com/posix/bstr.cpp '#include "dialog.h"'
expect fail export/dialog/dialog.cpp '#include "engine.h"'
expect fail audio/engine.cpp '#include "pulse_stream.h"'
expect fail component/record.cpp '#include "pulse_stream.h"'
expect fail export/dialog/dialog.cpp '#include "encoder.h"'
expect fail audio/engine.cpp '#include "tavrel_idl.h"'
expect fail component/record.cpp '#include "../tests/helper.h"'
# A program is a client: not of the component's insides, nor of another program.
expect fail programs/script_host/host.cpp '#include "record.h"'
expect fail programs/regsvr/main.cpp '#include "script_value.h"'
expect fail server/module.cpp '#include "script_value.h"'
# Written in other ways: angle brackets, a folder, spaces; a name the tree does not hold.
expect fail audio/engine.cpp '#include <record.h>'
expect fail audio/engine.cpp '#include "include/record.h"'
expect fail audio/engine.cpp '  #  include "record.h"'
expect fail audio/engine.cpp '#include "nowhere.h"'
# A folder of sources in no layer.
expect fail widgets/widget.cpp '#include "seam.h"'

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
