#!/usr/bin/env bash
# The folder check against planted faults: a copy of the tree passes as it
# is and fails, naming the fault, with one wrong include or link planted.
#   check-folders.sh SOURCE_ROOT
set -u
root=$1
passed=0
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh_copy() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree/scripts"
    cp -r "$root/src" "$root/app" "$work/tree/"
    cp -r "$root/scripts/check-folders.sh" "$root/scripts/structure" "$work/tree/scripts/"
}

expect() { # description, expected exit, needle in the output ("" for none)
    local out status
    out=$("$work/tree/scripts/check-folders.sh" "$work/tree" 2>&1)
    status=$?
    if [ "$status" -eq "$2" ] && { [ -z "$3" ] || grep -qF -- "$3" <<< "$out"; }; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FALLITO: $1: atteso $2 con [$3], ottenuto $status:"
        echo "$out"
    fi
}

plant_include() { # file, include line
    printf '%s\n' "$2" >> "$work/tree/$1"
}

plant_link() { # CMakeLists.txt, target, linked target
    sed -i "/vardof_add_module($2\$/,/)/ s/LINK/LINK $3/" "$work/tree/$1"
}

fresh_copy
expect "the tree as it is" 0 ""

# Each case: what is planted, and the words the check must say.
fresh_copy
plant_include src/core/Cp1252.cpp '#include <qbe/Composizione.h>'
expect "an angle-bracket include of a higher folder" 1 "core non può includere qbe/Composizione.h"

fresh_copy
plant_include src/db/Statement.cpp '#include "grid/Ricerca.h"'
expect "a quoted include of a higher folder" 1 "db non può includere grid/Ricerca.h"

fresh_copy
plant_include src/qbe/Aiuti.cpp '#include <grid/ui/TQmtGrid.h>'
expect "an engine including a window" 1 "un motore non include finestre: grid/ui/TQmtGrid.h"

fresh_copy
plant_include app/main.cpp '#include "qbe/ui/TIBLQueryForm.h"'
expect "the launcher including a window" 1 "il programma apre le finestre dalla libreria, non include qbe/ui/TIBLQueryForm.h"

fresh_copy
plant_include src/import/ImportRun.cpp '#include "locks/Semafori.h"'
expect "an include without its link" 1 "vardof_import include locks/Semafori.h senza collegare vardof_locks"

fresh_copy
plant_link src/import/CMakeLists.txt vardof_import vardof_locks
expect "a link without an include" 1 "collegamento senza inclusione: vardof_import -> vardof_locks"

echo "check-folders: $passed casi superati, $failed falliti"
[ "$failed" -eq 0 ]
